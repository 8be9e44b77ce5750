// The directory lock on Windows: a byte range of the lock file locked
// without waiting, which the system lets go when the process ends.
#include <fcntl.h>
#include <io.h>

#include "support/core/platform.h"
#include "support/core/windows/text.h"

namespace platform {

namespace {

bool sameFileAs(HANDLE handle, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION held{};
  if (!GetFileInformationByHandle(handle, &held)) return false;
  const FileInfo named = fileInfo(path);
  return named.exists() && named.device == held.dwVolumeSerialNumber &&
         named.index == ((static_cast<uint64_t>(held.nFileIndexHigh) << 32) | held.nFileIndexLow);
}

}  // namespace

// As on POSIX, a lock taken on a file that another run has just removed is
// taken again on the file that now stands under the name.
LockResult takeLock(const std::string& path, int& handle) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) break;
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockResult::Held;
      break;
    }
    if (sameFileAs(file, path)) {
      handle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR);
      if (handle >= 0) return LockResult::Taken;
    }
    CloseHandle(file);
  }
  return LockResult::Unavailable;
}

void releaseLock(int handle, const std::string& path) {
  if (sameFileAs(handleOf(handle), path)) DeleteFileW(wide(path).c_str());
  _close(handle);
}

}  // namespace platform
