// Files on Windows: what stands under a name, opens that never wait, and
// moves in one step (MoveFileExW). Every file is opened with all sharing
// allowed, so that it can be renamed or removed while open, as on POSIX.
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "support/core/platform.h"
#include "support/core/windows/text.h"

namespace platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openHandle(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  const HANDLE handle = CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, disposition,
                                    flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) setErrnoFrom(GetLastError());
  return handle;
}

FileInfo describe(HANDLE handle) {
  FileInfo info;
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION data{};
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &data)) {
    info.kind = FileKind::Other;  // a device (NUL, CON) or a pipe
    info.isPipe = type == FILE_TYPE_PIPE;
    return info;
  }
  info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
  info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.device = data.dwVolumeSerialNumber;
  info.index = (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  info.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  info.links = data.nNumberOfLinks;
  return info;
}

// A stream of the C runtime over a handle; the handle is closed on failure.
FILE* streamOf(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode);
  if (!stream) _close(fd);
  return stream;
}

}  // namespace

FileInfo fileInfo(const std::string& path) {
  const HANDLE handle = openHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return FileInfo{};
  const FileInfo info = describe(handle);
  CloseHandle(handle);
  return info;
}

FileInfo standingInfo(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  FileInfo info = fileInfo(path);
  info.isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return info;
}

FileInfo streamInfo(FILE* stream) { return describe(handleOf(_fileno(stream))); }

std::string resolvedPath(const std::string& path) {
  const HANDLE handle = openHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return "";
  wchar_t resolved[32768];
  const DWORD length = GetFinalPathNameByHandleW(handle, resolved, 32768, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (length == 0 || length >= 32768) return "";
  const wchar_t* shown = resolved;
  if (wcsncmp(shown, L"\\\\?\\UNC\\", 8) == 0) {
    return "\\\\" + utf8(shown + 8);
  }
  if (wcsncmp(shown, L"\\\\?\\", 4) == 0) shown += 4;
  return utf8(shown);
}

FILE* openInput(const std::string& path, FileInfo& info) {
  info = FileInfo{};
  const HANDLE handle = openHandle(path, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  info = describe(handle);
  if (info.kind != FileKind::Regular) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = streamOf(handle, _O_RDONLY, "rb");
  if (!stream) info = FileInfo{};
  return stream;
}

FILE* createNew(const std::string& path, const FileInfo* modeOf) {
  const DWORD attributes = modeOf && !(modeOf->mode & 0200) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    setErrnoFrom(GetLastError());
    return nullptr;
  }
  return streamOf(handle, _O_RDWR, "w+b");
}

// Every output is written under a temporary name and renamed.
FILE* createUnnamed(const std::string&) {
  errno = ENOSYS;
  return nullptr;
}

bool nameUnnamed(FILE*, const std::string&) {
  errno = ENOSYS;
  return false;
}

bool startFlushToDisk(int) { return false; }

FILE* openDevice(const std::string& path, bool pipe) {
  HANDLE handle = pipe ? INVALID_HANDLE_VALUE : openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  const bool both = handle != INVALID_HANDLE_VALUE;
  if (!both) handle = openHandle(path, GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return streamOf(handle, both ? _O_RDWR : _O_WRONLY, both ? "r+b" : "wb");
}

int probeWrite(const std::string& path) {
  if (fileInfo(path).kind == FileKind::Directory) return EISDIR;
  const HANDLE handle = openHandle(path, GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return errno;
  CloseHandle(handle);
  return 0;
}

FILE* openScratch(const std::string& path, bool& inPlace) {
  inPlace = false;
  HANDLE handle = openHandle(path, GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const FileInfo info = describe(handle);
  if (info.kind == FileKind::Directory) {
    CloseHandle(handle);
    errno = EISDIR;
    return nullptr;
  }
  if (info.kind == FileKind::Regular) {
    if (info.links > 1) {
      CloseHandle(handle);
      DeleteFileW(wide(path).c_str());
      handle = openHandle(path, GENERIC_WRITE, CREATE_ALWAYS);
      if (handle == INVALID_HANDLE_VALUE) return nullptr;
    }
    inPlace = true;
  }
  return streamOf(handle, _O_WRONLY, "wb");
}

bool cutToPosition(FILE* stream) {
  const long long end = _ftelli64(stream);
  const FileInfo info = streamInfo(stream);
  if (end < 0 || !info.exists()) return false;
  return info.size <= static_cast<uint64_t>(end) || _chsize_s(_fileno(stream), end) == 0;
}

// A target held open by another program without sharing stays as it was,
// and the move fails with EBUSY or EACCES.
bool replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  setErrnoFrom(GetLastError());
  return false;
}

bool moveAside(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0)) return true;
  setErrnoFrom(GetLastError());
  return false;
}

bool removeFile(const std::string& path) {
  if (DeleteFileW(wide(path).c_str())) return true;
  setErrnoFrom(GetLastError());
  return false;
}

unsigned long processId() { return GetCurrentProcessId(); }

// Without memory streams in the runtime: an unnamed file that the system
// keeps in its cache, read back whole.
MemoryStream::MemoryStream() : stream_(scratchFile()) {}

MemoryStream::~MemoryStream() {
  if (stream_) std::fclose(stream_);
}

std::string_view MemoryStream::bytes() {
  std::fflush(stream_);
  const long long end = _ftelli64(stream_);
  copy_.resize(end > 0 ? static_cast<size_t>(end) : 0);
  std::rewind(stream_);
  copy_.resize(std::fread(copy_.data(), 1, copy_.size(), stream_));
  _fseeki64(stream_, 0, SEEK_END);
  return copy_;
}

long long copyInSystem(int, uint64_t, int, size_t) {
  errno = ENOSYS;
  return -1;
}

// The descriptor's position stays where it was, as with pread.
long long readAt(int fd, void* into, size_t count, uint64_t offset) {
  const HANDLE handle = handleOf(fd);
  LARGE_INTEGER zero{};
  LARGE_INTEGER kept{};
  if (!SetFilePointerEx(handle, zero, &kept, FILE_CURRENT)) return setErrnoFrom(GetLastError()), -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
  const bool read = ReadFile(handle, into, want, &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
  const DWORD error = GetLastError();
  SetFilePointerEx(handle, kept, nullptr, FILE_BEGIN);
  if (!read) return setErrnoFrom(error), -1;
  return got;
}

}  // namespace platform
