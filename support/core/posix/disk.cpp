// Flushes to stable storage on POSIX systems: fsync of a file or directory,
// and syncfs of a whole filesystem where the system has it (Linux).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/core/platform.h"

namespace platform {

namespace {

// A file that cannot be flushed (a device, a pipe) has nothing to keep.
bool flushed(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

}  // namespace

bool flushToDisk(FILE* stream) { return flushed(fileno(stream)); }

// Linux starts the write-back of a file's dirty pages; elsewhere the flush
// at the end does all.
bool startFlushToDisk(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
#else
  (void)fd;
  return false;
#endif
}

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

}  // namespace platform
