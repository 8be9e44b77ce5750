// One conversion per directory: the suite's lock, taken without waiting.
#include "support/core/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/core/diagnostics.h"

namespace {

[[noreturn]] void refuseTaken(const std::string& directory) {
  char resolved[PATH_MAX];
  const char* shown = realpath(directory.c_str(), resolved) ? resolved : directory.c_str();
  fatalError("another conversion is running in %s", shown);
}

bool sameInode(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

std::string lockPath(const std::string& directory) {
  return directory == "." ? kLockName : directory + "/" + kLockName;
}

// A run that ends removes the lock file before it lets the lock go, so a
// lock taken on a file that has just been removed is taken again on the
// file that now stands under the name.
DirectoryLock::DirectoryLock(const std::string& directory, const std::vector<std::string>& temporaries)
    : path_(lockPath(directory)) {
  const InterruptionsBlocked untilKept;  // a lock file made is one kept for removal
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) break;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) refuseTaken(directory);
      break;  // a file system without locks
    }
    if (sameInode(fd, path_)) {
      fd_ = fd;
    } else {
      close(fd);
    }
  }
  if (fd_ >= 0) keptLock_ = KeptForRemoval(path_, Leftover::Lock);
  for (const std::string& temporary : temporaries) addTemporary(temporary);
}

DirectoryLock::~DirectoryLock() {
  keptTemporaries_.clear();
  if (fd_ < 0) return;
  keptLock_.forget();
  if (sameInode(fd_, path_)) unlink(path_.c_str());
  close(fd_);
}

void DirectoryLock::addTemporary(const std::string& path) {
  keptTemporaries_.emplace_back(path, Leftover::Temporary);
}
