// A tmpfs of a given size, mounted in a mount namespace of the test's own.
#include "small_filesystem.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace harness {

namespace {

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeProcFile(const std::string& name, const std::string& text) {
  std::ofstream file("/proc/self/" + name);
  file << text;
  file.flush();
  return static_cast<bool>(file);
}

// Once per process: its own mount namespace, whose mounts reach no other
// process. A user other than root maps itself to root of a new user
// namespace, as `unshare -rm` does.
std::string enterOwnMountNamespace() {
  static const std::string why = []() -> std::string {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
      if (unshare(CLONE_NEWNS) != 0) return failed("no mount namespace of its own");
    } else {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("no user namespace for a user other than root");
      if (!writeProcFile("setgroups", "deny") || !writeProcFile("uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeProcFile("gid_map", "0 " + std::to_string(gid) + " 1")) {
        return failed("no root in the user namespace");
      }
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("mounts stay shared");
    return "";
  }();
  return why;
}

}  // namespace

SmallFileSystem::SmallFileSystem(const std::string& dir, uint64_t bytes) : dir_(dir) {
  why_ = enterOwnMountNamespace();
  if (why_.empty() && mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                            ("size=" + std::to_string(bytes) + ",mode=0755").c_str()) != 0) {
    why_ = failed("no tmpfs can be mounted");
  }
  if (!why_.empty()) why_ = "no small file system: " + why_;
}

SmallFileSystem::~SmallFileSystem() {
  if (why_.empty() && umount(dir_.c_str()) != 0) umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace harness
