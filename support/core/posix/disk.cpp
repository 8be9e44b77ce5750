// The disk on POSIX systems: its free space, and flushes to stable storage
// (fsync of a file or directory, syncfs of a whole filesystem where the
// system has it, as Linux does).
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "support/core/platform.h"

namespace platform {

namespace {

// A file that cannot be flushed (a device, a pipe) has nothing to keep.
bool flushed(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

}  // namespace

bool flushToDisk(FILE* stream) { return flushed(fileno(stream)); }

int flushPathToDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = flushed(fd) ? 0 : errno;
  close(fd);
  return error;
}

int flushFilesystem(const std::string& directory) {
#ifdef __linux__
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = syncfs(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
#else
  (void)directory;
  return ENOSYS;
#endif
}

bool freeSpace(const std::string& directory, uint64_t& bytes) {
  struct statvfs info {};
  if (statvfs(directory.c_str(), &info) != 0) return false;
  bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

}  // namespace platform
