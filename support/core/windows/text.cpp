// UTF-8 and wide text, Windows errors as errno values, and handles as
// descriptors and streams.
#include "support/core/windows/text.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace platform {

// Converts text in two passes, the first call measuring and the second filling a string of that
// size. Error codes become errno values by a switch, and handles pass to the C runtime, which then
// owns them. Nothing is shared between calls but errno.
std::wstring wide(const std::string& text) {
  // A length of zero is an error to MultiByteToWideChar, so empty text returns before it.
  if (text.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With -1 as length the size counts the terminating null: 0 is a failure, 1 an empty text.
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  // Drops the null that the call wrote: "ab" measures 3 and ends as 2 bytes.
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

int setErrnoFrom(DWORD error) {
  // Codes not listed below stay EIO, so errno is never left at 0.
  int value = EIO;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      value = ENOENT;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      value = EEXIST;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      value = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      value = EBUSY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      value = ENOSPC;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      value = ENOMEM;
      break;
    case ERROR_DIRECTORY:
      value = ENOTDIR;
      break;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      value = ENOEXEC;
      break;
    case ERROR_INVALID_HANDLE:
      value = EBADF;
      break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      value = ENOSYS;
      break;
    case ERROR_NOT_SAME_DEVICE:
      value = EXDEV;
      break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      value = EPIPE;
      break;
    default:
      break;
  }
  errno = value;
  return value;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

FILE* streamOf(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    // No descriptor owns the handle yet, so it is closed directly.
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode);
  // From here the descriptor owns the handle: _close ends both, and a CloseHandle as well would
  // close it twice.
  if (!stream) _close(fd);
  return stream;
}

}  // namespace platform
