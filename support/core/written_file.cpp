// The files a run writes: outputs whole or not at all, and temporary files.
#include "support/core/written_file.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"

namespace {

// Temporary names stay within the longest file name, whatever the output's.
constexpr size_t kLongestNamePart = 200;

// What stands under a name, following a link.
struct Standing {
  std::string target;  // the name the new file takes
  bool exists = false;
  struct stat info {};
};

// A link that leads to a file stands for that file; a dangling link is
// replaced itself.
Standing standingAt(const std::string& path) {
  Standing s{path};
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) return s;
  if (S_ISLNK(link.st_mode)) {
    if (stat(path.c_str(), &s.info) != 0) return s;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) s.target = resolved;
  } else {
    s.info = link;
  }
  s.exists = true;
  return s;
}

// A name in the target's directory that no other file has: hidden, marked
// with this process and a count, and created exclusively. It is kept for
// removal before it is made, so that no moment leaves it behind.
std::string temporaryName(const std::string& target, const char* suffix) {
  static std::atomic<unsigned long> count{0};
  static const std::string process = std::to_string(getpid());
  return directoryPart(target) + "/." + namePart(target).substr(0, kLongestNamePart) + "-" + process + "-" +
         std::to_string(++count) + suffix;
}

int createTemporary(const std::string& target, std::string& name, KeptForRemoval& kept) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryName(target, ".part");
    kept = KeptForRemoval(name, Leftover::Incomplete);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int error = errno;
    kept.forget();
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  return -1;
}

void clearNonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

WrittenFile WrittenFile::output(const std::string& path, const FailureForm* form) {
  const Standing standing = standingAt(path);
  return replacing(path, standing.target, standing.exists ? &standing.info : nullptr, form);
}

WrittenFile WrittenFile::replacing(const std::string& path, const std::string& target, const struct stat* existing,
                                   const FailureForm* form) {
  WrittenFile file;
  file.path_ = path;
  file.form_ = form;
  file.target_ = target;
  Standing standing{target};
  standing.exists = existing != nullptr;
  if (existing) standing.info = *existing;
  if (standing.exists && S_ISDIR(standing.info.st_mode)) {
    file.fail(form ? form->cannotOpen : nullptr, EISDIR);
    return file;
  }
  if (standing.exists && !S_ISREG(standing.info.st_mode)) {
    // A device or a pipe: nothing under a name to keep. A pipe is only
    // written (opened for reading too, it would be its own reader), and one
    // without a reader is refused rather than waited for.
    const bool pipe = S_ISFIFO(standing.info.st_mode);
    int fd = pipe ? -1 : open(standing.target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = open(standing.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      file.fail(form ? form->cannotOpen : nullptr, errno);
      return file;
    }
    clearNonblocking(fd);
    file.stream_ = fdopen(fd, (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR ? "r+b" : "wb");
  } else {
    const int fd = createTemporary(standing.target, file.temporary_, file.kept_);
    if (fd < 0) {
      file.fail(form ? form->cannotOpen : nullptr, errno);
      return file;
    }
    // Created as a plain create would make it: a new file with the mode of
    // the umask, a replaced one with the mode it had.
    if (standing.exists) fchmod(fd, standing.info.st_mode & 0777);
    file.stream_ = fdopen(fd, "w+b");
    if (!file.stream_) close(fd);
  }
  if (!file.stream_) {
    file.fail(form ? form->cannotOpen : nullptr, errno);
    return file;
  }
  file.status_ = Open;
  return file;
}

WrittenFile WrittenFile::member(const std::string& path, const struct stat& container) {
  const Standing standing = standingAt(path);
  WrittenFile file;
  file.path_ = path;
  file.target_ = standing.target;
  if (standing.exists && standing.info.st_dev == container.st_dev && standing.info.st_ino == container.st_ino) {
    file.status_ = IsInput;
    return file;
  }
  if (standing.exists && !S_ISREG(standing.info.st_mode)) {
    // What opening it for writing says: a directory, or a pipe without a
    // reader, cannot be opened; what can is still no file to replace.
    const int fd = open(standing.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      file.error_ = errno;
      return file;
    }
    close(fd);
    file.status_ = NotRegular;
    return file;
  }
  // A member is written in one piece: unbuffered, that is one write.
  file = replacing(path, standing.target, standing.exists ? &standing.info : nullptr, nullptr);
  if (file.stream_) setvbuf(file.stream_, nullptr, _IONBF, 0);
  return file;
}

WrittenFile WrittenFile::scratch(const std::string& path, const FailureForm* form) {
  WrittenFile file;
  file.path_ = path;
  file.target_ = path;
  file.form_ = form;
  // Without O_NONBLOCK the open of a pipe would wait for a reader.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_nlink > 1) {
      close(fd);
      unlink(path.c_str());
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    file.cutAtCommit_ = true;
  }
  if (fd < 0) {
    file.fail(form ? form->cannotOpen : nullptr, errno);
    return file;
  }
  clearNonblocking(fd);
  file.stream_ = fdopen(fd, "wb");
  if (!file.stream_) {
    const int error = errno;
    close(fd);
    file.fail(form ? form->cannotOpen : nullptr, error);
    return file;
  }
  file.status_ = Open;
  return file;
}

WrittenFile::~WrittenFile() { abandon(); }

WrittenFile::WrittenFile(WrittenFile&& other) noexcept { *this = std::move(other); }

WrittenFile& WrittenFile::operator=(WrittenFile&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    stream_ = std::exchange(other.stream_, nullptr);
    form_ = other.form_;
    status_ = std::exchange(other.status_, CannotCreate);
    error_ = other.error_;
    kept_ = std::move(other.kept_);
    cutAtCommit_ = other.cutAtCommit_;
  }
  return *this;
}

void WrittenFile::abandon() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  kept_.forget();
  status_ = CannotCreate;
}

bool WrittenFile::fail(const char* format, int error) {
  abandon();
  error_ = error;
  if (format) failIn(*form_, format, path_, error);
  errno = error;
  return false;
}

bool WrittenFile::commit() {
  const char* cannotWrite = form_ ? form_->cannotWrite : nullptr;
  if (!stream_) return fail(cannotWrite, EBADF);
  bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  int error = errno;
  if (written && cutAtCommit_) {
    const off_t end = ftello(stream_);
    struct stat info {};
    written = end >= 0 && fstat(fileno(stream_), &info) == 0 && (info.st_size <= end || ftruncate(fileno(stream_), end) == 0);
    error = errno;
  }
  FILE* stream = std::exchange(stream_, nullptr);
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && !temporary_.empty()) {
    written = rename(temporary_.c_str(), target_.c_str()) == 0;
    error = errno;
    if (written) temporary_.clear();
  }
  if (!written) return fail(cannotWrite, error);
  kept_.forget();
  return true;
}

// The earlier file is kept to be put back before it is moved, and what the
// program writes is kept for removal only once the earlier file is out of
// its way: an interruption at any moment leaves the earlier file in place.
ProgramOutput::ProgramOutput(const std::string& path) : path_(path) {
  struct stat standing {};
  if (lstat(path.c_str(), &standing) == 0 && !S_ISDIR(standing.st_mode)) {
    for (int attempt = 0; attempt < 100 && aside_.empty(); ++attempt) {
      const std::string aside = temporaryName(path, ".kept");
      earlier_ = KeptForRemoval(aside, path);
      if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        aside_ = aside;
      } else {
        earlier_.forget();
        if (errno != EEXIST) break;  // left in place: the program writes over it, as without this
      }
    }
  }
  written_ = KeptForRemoval(path, Leftover::Incomplete);
}

ProgramOutput::~ProgramOutput() {
  if (accepted_) return;
  written_.forget();
  if (!aside_.empty()) {
    rename(aside_.c_str(), path_.c_str());
  } else {
    unlink(path_.c_str());
  }
  earlier_.forget();
}

void ProgramOutput::accept() {
  written_.forget();
  if (!aside_.empty()) unlink(aside_.c_str());
  earlier_.forget();
  accepted_ = true;
}
