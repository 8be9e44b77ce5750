// A tmpfs of a given size over a sandbox's working directory.
#include "small_disk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace harness {
namespace {

// Puts a size-limited tmpfs over a sandbox's working directory, and predicts or reads the message
// of a tool that refuses to run for lack of space. The SmallDisk constructor first moves the
// process into its own mount namespace, then mounts; either failure is kept as text in failure_
// instead of being thrown. Writing to /proc goes through this helper, which closes the stream
// before checking it, because a refusal shows only when the buffer is flushed.
bool writeProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return !out.fail();
}

// A mount namespace of this process's own, once: as root directly, else
// inside a user namespace that maps this user to root.
std::string enterOwnMountNamespace() {
  // Runs once per process; later calls get the remembered result, success or failure, without a
  // second unshare.
  static std::string failure = [] {
    // Read before unshare, since inside a new user namespace the ids appear unmapped until the
    // maps are written.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("no user and mount namespace of the test's own: ") + std::strerror(errno);
      }
      // An unprivileged process must deny setgroups before the kernel accepts its gid_map. For
      // user 1000 the uid line is "0 1000 1": id 0 inside is 1000 outside, for one id.
      if (!writeProcFile("/proc/self/setgroups", "deny") ||
          !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string("the user namespace takes no mapping");
      }
    } else if (unshare(CLONE_NEWNS) != 0) {
      return std::string("no mount namespace of the test's own: ") + std::strerror(errno);
    }
    // Mounts made from here on stay in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return failure;
}

}  // namespace

SmallDisk::SmallDisk(const Sandbox& box, uint64_t bytes) : dir_(box.dir()) {
  failure_ = enterOwnMountNamespace();
  if (!failure_.empty()) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // The mount hides what the directory already held, so files for the run must be written
  // afterwards.
  if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    failure_ = std::string("no tmpfs can be mounted: ") + std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  // Unmounts only what was mounted; MNT_DETACH works even while something still uses the
  // directory.
  if (failure_.empty()) umount2(dir_.c_str(), MNT_DETACH);
}

uint64_t freeBytes(const std::string& dir) {
  struct statvfs info {};
  if (statvfs(dir.c_str(), &info) != 0) return 0;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string spaceRefusal(const Sandbox& box, uint64_t need) {
  char resolved[PATH_MAX];
  const std::string dir = realpath(box.dir().c_str(), resolved) ? resolved : box.dir();
  // The free space is measured now, so the disk must be as full as when the tool measured it.
  return "ERROR: " + dir + " has " + std::to_string(freeBytes(box.dir())) + " bytes free; this run needs at least " +
         std::to_string(need) + "!\n";
}

uint64_t refusedNeed(const std::string& err) {
  const std::string words = " bytes free; this run needs at least ";
  const size_t at = err.find(words);
  // strtoull stops at the "!" after the number; 0 means that the phrase is absent.
  return at == std::string::npos ? 0 : std::strtoull(err.c_str() + at + words.size(), nullptr, 10);
}

uint64_t bytesWritten(const Sandbox& box) {
  uint64_t bytes = 0;
  for (const auto& [name, content] : box.files()) bytes += content.size();
  return bytes;
}

}  // namespace harness
