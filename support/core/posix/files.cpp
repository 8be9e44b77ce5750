// Files on POSIX systems: what stands under a name, opens that never wait,
// and moves in one step.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/core/platform.h"

namespace platform {

namespace {

FileInfo describe(const struct stat& s) {
  FileInfo info;
  info.kind = S_ISREG(s.st_mode) ? FileKind::Regular : S_ISDIR(s.st_mode) ? FileKind::Directory : FileKind::Other;
  info.isPipe = S_ISFIFO(s.st_mode);
  info.size = static_cast<uint64_t>(s.st_size);
  info.device = static_cast<uint64_t>(s.st_dev);
  info.index = static_cast<uint64_t>(s.st_ino);
  info.mode = static_cast<unsigned>(s.st_mode & 0777);
  info.links = static_cast<unsigned>(s.st_nlink);
  return info;
}

void clearNonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

FILE* streamOf(int fd, const char* mode) {
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace

FileInfo fileInfo(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? describe(s) : FileInfo{};
}

FileInfo standingInfo(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) return FileInfo{};
  if (!S_ISLNK(link.st_mode)) return describe(link);
  FileInfo info = fileInfo(path);
  info.isLink = true;
  return info;
}

FileInfo streamInfo(FILE* stream) {
  struct stat s {};
  return fstat(fileno(stream), &s) == 0 ? describe(s) : FileInfo{};
}

std::string resolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "";
}

FILE* openInput(const std::string& path, FileInfo& info) {
  info = FileInfo{};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat s {};
  if (fstat(fd, &s) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  info = describe(s);
  if (info.kind != FileKind::Regular) {
    close(fd);
    return nullptr;
  }
  clearNonblocking(fd);
  FILE* stream = streamOf(fd, "rb");
  if (!stream) info = FileInfo{};
  return stream;
}

// Created as a plain create would make it: a new file with the mode of the
// umask, a replaced one with the mode it had.
FILE* createNew(const std::string& path, const FileInfo* modeOf) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (modeOf) fchmod(fd, static_cast<mode_t>(modeOf->mode));
  return streamOf(fd, "w+b");
}

// Linux makes unnamed files (O_TMPFILE) on most local file systems, and
// links one in through its /proc/self/fd entry (AT_EMPTY_PATH would need a
// privilege). Without /proc the file could not be named once written, so
// none is made; nor is one on systems without O_TMPFILE.
FILE* createUnnamed(const std::string& dir) {
#ifdef O_TMPFILE
  static const bool available = access("/proc/self/fd", X_OK) == 0;
  if (available) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : streamOf(fd, "w+b");
  }
#else
  (void)dir;
#endif
  errno = EOPNOTSUPP;
  return nullptr;
}

bool nameUnnamed(FILE* stream, const std::string& path) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fileno(stream));
  return linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A pipe opened for reading too would be its own reader, and one without a
// reader is refused rather than waited for.
FILE* openDevice(const std::string& path, bool pipe) {
  int fd = pipe ? -1 : open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  clearNonblocking(fd);
  return streamOf(fd, (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR ? "r+b" : "wb");
}

int probeWrite(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

// The file made before is looked at before it is opened, so that no device
// or pipe put in its place is opened; without O_NONBLOCK the open of a pipe
// would wait for a reader.
FILE* openScratch(const std::string& path, const FileInfo* made, bool& inPlace) {
  inPlace = false;
  struct stat s {};
  const auto isMade = [&s, made] {
    const FileInfo info = describe(s);
    return info.kind == FileKind::Regular && info.links == 1 && info.sameFile(*made);
  };
  if (made && lstat(path.c_str(), &s) == 0 && !S_ISLNK(s.st_mode) && isMade()) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && fstat(fd, &s) == 0 && isMade()) {
      clearNonblocking(fd);
      inPlace = true;
      return streamOf(fd, "wb");
    }
    if (fd >= 0) close(fd);
  }
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return streamOf(fd, "wb");
}

bool cutToPosition(FILE* stream) {
  const off_t end = ftello(stream);
  struct stat info {};
  return end >= 0 && fstat(fileno(stream), &info) == 0 && (info.st_size <= end || ftruncate(fileno(stream), end) == 0);
}

bool replaceFile(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

// Where the system has no exclusive rename, a second name made exclusively
// and the first removed do the same, but for a directory.
bool moveAside(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#else
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
#endif
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool freeSpace(const std::string& directory, uint64_t& bytes) {
  struct statvfs info {};
  if (statvfs(directory.c_str(), &info) != 0) return false;
  bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

// Signal 0 only asks whether the process is there; EPERM: it is, another user's.
bool processRuns(unsigned long id) {
  const pid_t pid = static_cast<pid_t>(id);
  if (pid <= 0 || static_cast<unsigned long>(pid) != id) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

std::vector<std::string> directoryNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return names;
  while (const struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

FILE* openMemory(const char* data, size_t size) { return fmemopen(const_cast<char*>(data), size, "rb"); }

MemoryStream::MemoryStream() : stream_(open_memstream(&buffer_, &length_)) {}

MemoryStream::~MemoryStream() {
  if (stream_) std::fclose(stream_);
  std::free(buffer_);
}

std::string_view MemoryStream::bytes() {
  std::fflush(stream_);
  return std::string_view(buffer_, length_);
}

long long copyInSystem(int in, uint64_t offset, int out, size_t count) {
#ifdef __linux__
  off_t at = static_cast<off_t>(offset);
  return copy_file_range(in, &at, out, nullptr, count, 0);
#else
  (void)in, (void)offset, (void)out, (void)count;
  errno = ENOSYS;
  return -1;
#endif
}

long long readAt(int fd, void* into, size_t count, uint64_t offset) {
  return pread(fd, into, count, static_cast<off_t>(offset));
}

}  // namespace platform
