// The disk on Windows: its free space for the user, and flushes to stable
// storage (FlushFileBuffers). NTFS keeps directory entries in its journal,
// so a directory needs no flush of its own, and a whole volume can be
// flushed only with the rights of an administrator.
#include <io.h>

#include <cerrno>

#include "support/core/platform.h"
#include "support/core/windows/text.h"

namespace platform {

namespace {

// A handle that cannot be flushed (a device, a pipe) has nothing to keep.
bool flushed(HANDLE handle) {
  if (FlushFileBuffers(handle)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return true;
  setErrnoFrom(error);
  return false;
}

}  // namespace

bool flushToDisk(FILE* stream) { return flushed(handleOf(_fileno(stream))); }

int flushPathToDisk(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return setErrnoFrom(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return setErrnoFrom(GetLastError());
  const int error = flushed(handle) ? 0 : errno;
  CloseHandle(handle);
  return error;
}

int flushFilesystem(const std::string&) { return ENOSYS; }

bool freeSpace(const std::string& directory, uint64_t& bytes) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(wide(directory).c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

}  // namespace platform
