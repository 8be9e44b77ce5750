// The directory lock on POSIX systems: flock on the lock file, which the
// system lets go when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/core/platform.h"

namespace platform {

namespace {

bool sameInode(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Runs make their lock a regular file: a link, a pipe or a device under the
// name is no run's lock. It is removed, never followed or opened, so that
// no link makes the lock a file outside the directory.
bool clearedOfOtherKinds(const std::string& path) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0 || S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)) return true;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

// A run that ends removes the lock file before it lets the lock go, so a
// lock taken on a file that has just been removed is taken again on the
// file that now stands under the name.
LockResult takeLock(const std::string& path, int& handle) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!clearedOfOtherKinds(path)) break;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == ELOOP) continue;  // a link put there meanwhile
    if (fd < 0) break;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return LockResult::Held;
      break;  // a file system without locks
    }
    if (sameInode(fd, path)) {
      handle = fd;
      return LockResult::Taken;
    }
    close(fd);
  }
  return LockResult::Unavailable;
}

void releaseLock(int handle, const std::string& path) {
  if (sameInode(handle, path)) unlink(path.c_str());
  close(handle);
}

}  // namespace platform
