// Descriptors and the console on Windows.
//
// The standard streams of the C runtime cannot be replaced, so a status
// line is kept clear of the tool's output another way: once routed, the
// descriptors 1 and 2 that reach the console write into one pipe, and a
// thread passes what comes out of it to the console through the writer.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "support/core/platform.h"
#include "support/core/windows/text.h"

namespace platform {

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd, data, piece);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long long readSome(int fd, void* into, size_t size) {
  const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  const int got = _read(fd, into, piece);
  if (got < 0 && errno == EPIPE) return 0;  // the writing end has gone
  return got;
}

void closeDescriptor(int fd) { _close(fd); }

bool makePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (_pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

// An anonymous pipe keeps the size it was made with.
bool growPipe(int fd, size_t bytes) {
  (void)fd;
  (void)bytes;
  return false;
}

long long bytesWaiting(int fd) {
  DWORD count = 0;
  return PeekNamedPipe(handleOf(fd), nullptr, 0, nullptr, &count, nullptr) ? static_cast<long long>(count) : -1;
}

// An anonymous pipe has nothing to wait on for that.
int awaitPipeEnd(int fd, int milliseconds) {
  (void)fd;
  (void)milliseconds;
  return -1;
}

int openNullForWriting() { return _wopen(L"NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT); }

int keepAside(int fd) { return _dup(fd); }

void restoreDescriptor(int saved, int fd) {
  if (saved >= 0) {
    _dup2(saved, fd);
  } else {
    _close(fd);
  }
}

void redirectDescriptor(FILE* to, int fd) { _dup2(_fileno(to), fd); }

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool sameOpenFile(int a, int b) {
  if (a < 0 || b < 0) return false;
  const HANDLE ha = handleOf(a);
  const HANDLE hb = handleOf(b);
  if (isConsole(ha) && isConsole(hb)) return true;
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  if (GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib)) {
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
  }
  return ha == hb;
}

// A file in the temporary folder that goes when it is closed.
FILE* scratchFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"enc", 0, name) == 0) return nullptr;
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  return streamOf(handle, _O_RDWR, "w+b");
}

bool emptyFile(FILE* file) {
  std::fflush(file);
  if (_lseeki64(_fileno(file), 0, SEEK_END) == 0) return true;
  std::rewind(file);
  return _chsize_s(_fileno(file), 0) == 0;
}

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

int terminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handleOf(fd), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

namespace {

struct Relay {
  ConsoleWriter writer = nullptr;
  int readEnd = -1;
  int console = -1;  // where the routed descriptors wrote before
  std::thread thread;
};
Relay relay;

void pass() {
  char piece[4096];
  for (;;) {
    const int got = _read(relay.readEnd, piece, sizeof piece);
    if (got <= 0) return;
    relay.writer(relay.console, piece, static_cast<size_t>(got));
  }
}

// At the exit: what the tool wrote last reaches the console before the
// process ends.
void drain() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (relay.console < 0) return;
  _dup2(relay.console, 1);
  _dup2(relay.console, 2);
  if (relay.thread.joinable()) relay.thread.join();
}

}  // namespace

void routeStandardStreams(ConsoleWriter writer, int outputMode) {
  if (relay.writer) return;
  relay.writer = writer;
  const bool out = isTerminal(1);
  const bool err = isTerminal(2);
  if (!out && !err) return;
  int writeEnd = -1;
  std::fflush(stdout);
  std::fflush(stderr);
  if (!makePipe(relay.readEnd, writeEnd)) return;
  relay.console = _dup(err ? 2 : 1);
  if (out) _dup2(writeEnd, 1);
  if (err) _dup2(writeEnd, 2);
  _close(writeEnd);
  // The C runtime has no line buffering: a line goes out whole at once.
  std::setvbuf(stdout, nullptr, outputMode == _IOLBF ? _IONBF : outputMode, outputMode == _IOFBF ? BUFSIZ : 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  relay.thread = std::thread(pass);
  std::atexit(drain);
}

}  // namespace platform
