// Files that the extractors write for the members of a container.
#include "support/memberfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  return name.find_first_of("/\\:") == std::string::npos;
}

// The identity filled in here is what MemberFile later compares its own file with, so it has to
// come from the opened stream rather than from a second look at the path.
FILE* openContainer(const char* path, struct stat& identity) {
  FILE* file = std::fopen(path, "rb");
  if (file && (fstat(fileno(file), &identity) != 0 || !S_ISREG(identity.st_mode))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

MemberFile::MemberFile(const std::string& name, const struct stat& container) {
  // Without O_NONBLOCK the open of a pipe would wait for a reader.
  fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  // The status stays at its initial CannotCreate, and errno is still the one that open set.
  if (fd_ < 0) {
    return;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    status_ = CannotCreate;
  } else if (info.st_dev == container.st_dev && info.st_ino == container.st_ino) {
    status_ = IsContainer;
  } else if (!S_ISREG(info.st_mode)) {
    status_ = NotRegular;
  } else if (info.st_size > 0 && ftruncate(fd_, 0) != 0) {
    status_ = CannotCreate;
  } else {
    status_ = Open;
    return;
  }
  // The close may change errno, which the caller reads after CannotCreate.
  const int error = errno;
  close(fd_);
  fd_ = -1;
  errno = error;
}

MemberFile::~MemberFile() {
  if (fd_ >= 0) close(fd_);
}

bool MemberFile::writeAndClose(const uint8_t* bytes, size_t length) {
  if (fd_ < 0) {
    return false;
  }
  bool written = true;
  while (length > 0 && written) {
    const ssize_t done = write(fd_, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes, so the loop goes on from where it stopped; a result
    // of zero counts as failure, or the loop might never end.
    written = done > 0;
    if (written) {
      bytes += done;
      length -= static_cast<size_t>(done);
    }
  }
  const bool closed = close(fd_) == 0;
  // This keeps the destructor from closing the descriptor again, and makes a second call return
  // false.
  fd_ = -1;
  return written && closed;
}
