// Descriptors and the terminal on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>  // memfd_create
#endif

#include <cerrno>
#include <cstdint>

#include "support/core/platform.h"

namespace platform {

// Wraps the system calls for descriptors, pipes, scratch files and the terminal. To redirect a
// descriptor for a while, keepAside saves a copy, redirectDescriptor points the number at a
// stream's file, and restoreDescriptor puts the copy back. The one shared state is consoleWriter:
// routeStandardStreams sets it once, and the streams it then puts in place of stdout and stderr
// hand their bytes to it through writeCookie.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long long readSome(int fd, void* into, size_t size) {
  for (;;) {
    const ssize_t got = read(fd, into, size);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

void closeDescriptor(int fd) { close(fd); }

bool makePipe(int& readEnd, int& writeEnd) {
  int ends[2];
#ifdef __APPLE__
  if (pipe(ends) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#else
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
#endif
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

bool growPipe(int fd, size_t bytes) {
#ifdef F_SETPIPE_SZ
  if (bytes > static_cast<size_t>(INT32_MAX)) return false;
  const int made = fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
  // The kernel rounds the size up, so more than was asked for is a success: with 4 KiB pages,
  // 100000 bytes become 131072.
  return made >= 0 && static_cast<size_t>(made) >= bytes;
#else
  (void)fd;
  (void)bytes;
  return false;
#endif
}

long long bytesWaiting(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// poll reports the end of the writers (POLLHUP) whatever was asked for; a
// poll that asks for nothing else is not woken by a write.
int awaitPipeEnd(int fd, int milliseconds) {
  struct pollfd watched = {fd, 0, 0};
  int ready = 0;
  while ((ready = poll(&watched, 1, milliseconds)) < 0 && errno == EINTR) {
  }
  return ready < 0 || (watched.revents & POLLNVAL) ? -1 : ready > 0 ? 1 : 0;
}

int openNullForWriting() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

// The copy gets a number of 3 or more, so it cannot take the place of a closed standard stream. A
// closed fd gives -1, which restoreDescriptor answers by closing fd again.
int keepAside(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void restoreDescriptor(int saved, int fd) {
  if (saved >= 0) {
    dup2(saved, fd);
  } else {
    close(fd);
  }
}

void redirectDescriptor(FILE* to, int fd) { dup2(fileno(to), fd); }

bool sameOpenFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// In memory where the system offers that, since it is emptied for every job.
FILE* scratchFile() {
  FILE* file = nullptr;
#ifdef __linux__
  const int fd = memfd_create("encoder console", MFD_CLOEXEC);
  // If fdopen fails, the descriptor still belongs to this function and is closed before tmpfile is
  // tried.
  if (fd >= 0 && !(file = fdopen(fd, "w+"))) close(fd);
#endif
  if (!file) file = std::tmpfile();
  if (file) fcntl(fileno(file), F_SETFD, FD_CLOEXEC);
  return file;
}

// Most captures stay empty (silent encoders): those need no cut.
bool emptyFile(FILE* file) {
  // Bytes still in the stream's buffer would be missing from the size that lseek finds.
  std::fflush(file);
  if (lseek(fileno(file), 0, SEEK_END) == 0) return true;
  // Without going back to the start, the next write would land at the old end and leave a gap of
  // zeros before it.
  std::rewind(file);
  return ftruncate(fileno(file), 0) == 0;
}

bool isTerminal(int fd) { return isatty(fd) != 0; }

int terminalColumns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

ConsoleWriter consoleWriter = nullptr;

#if defined(__GLIBC__)
ssize_t writeCookie(void* cookie, const char* data, size_t size) {
  const long long n = consoleWriter(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), data, size);
  return static_cast<ssize_t>(n);
}

FILE* writerStream(int fd) {
  cookie_io_functions_t io{};
  io.write = writeCookie;
  // The cookie is the descriptor number itself, so closing the stream has nothing to free.
  return fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", io);
}
#else
int writeCookie(void* cookie, const char* data, int size) {
  const long long n = consoleWriter(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), data,
                                    static_cast<size_t>(size));
  // funopen expects -1 for a failure, so a writer's 0 counts as one too.
  return n > 0 ? static_cast<int>(n) : -1;
}

FILE* writerStream(int fd) {
  return funopen(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), nullptr, writeCookie, nullptr, nullptr);
}
#endif

FILE* routed(FILE* original, int fd, int mode) {
  // What the old stream still holds must come out before anything written through the new one.
  std::fflush(original);
  FILE* stream = writerStream(fd);
  if (!stream) return original;
  setvbuf(stream, nullptr, mode, mode == _IONBF ? 0 : BUFSIZ);
  return stream;
}

}  // namespace

void routeStandardStreams(ConsoleWriter writer, int outputMode) {
  if (consoleWriter) return;
  // Set before the streams are made, since writeCookie calls it unchecked.
  consoleWriter = writer;
  stdout = routed(stdout, 1, outputMode);
  stderr = routed(stderr, 2, _IONBF);
}

}  // namespace platform
