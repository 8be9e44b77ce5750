// Files on Windows: what stands under a name, opens that never wait, and
// moves in one step (MoveFileExW). Every file is opened with all sharing
// allowed, so that it can be renamed or removed while open, as on POSIX.
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "support/core/hidden_names.h"
#include "support/core/pathname.h"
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

// A file that an earlier call made and that stands there alone is written
// over in place; anything else is removed (a link itself) and the file is
// made anew.
FILE* openScratch(const std::string& path, const FileInfo* made, bool& inPlace) {
  inPlace = false;
  const FileInfo standing = standingInfo(path);
  if (made && !standing.isLink && standing.kind == FileKind::Regular && standing.links == 1 &&
      standing.sameFile(*made)) {
    const HANDLE handle = openHandle(path, GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle != INVALID_HANDLE_VALUE) {
      const FileInfo opened = describe(handle);
      if (opened.sameFile(*made)) {
        inPlace = true;
        return streamOf(handle, _O_WRONLY, "wb");
      }
      CloseHandle(handle);
    }
  }
  if (!removeFile(path) && errno != ENOENT && (standing.exists() || standing.isLink)) return nullptr;
  const HANDLE handle = openHandle(path, GENERIC_WRITE, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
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

namespace {

// Removal as POSIX has it where the file system can (NTFS on Windows 10):
// the name goes at once, the file when its last handle closes.
constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
struct DispositionEx {
  DWORD flags;
};
constexpr DWORD kDeleteAsPosix = 0x1 | 0x2;  // FILE_DISPOSITION_FLAG_DELETE | _POSIX_SEMANTICS

bool markForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace

// A removed file that is still open elsewhere keeps its name on Windows
// until it is closed, where POSIX frees the name at once; so the name is
// freed first (POSIX deletion, or a move to a hidden name that goes with
// the file), and what is made under it next is a new file. Otherwise a
// file being read could be found again under its old name, and written
// over while it is read.
bool removeFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return false;
  }
  // Open by nobody else: deleted at once.
  HANDLE handle = CreateFileW(wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    const bool marked = markForDeletion(handle);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!marked) setErrnoFrom(error);
    return marked;
  }
  if (GetLastError() != ERROR_SHARING_VIOLATION) {
    setErrnoFrom(GetLastError());
    return false;
  }
  handle = openHandle(path, DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DispositionEx disposition{kDeleteAsPosix};
  const bool gone = SetFileInformationByHandle(handle, kDispositionInfoEx, &disposition, sizeof disposition) != 0;
  CloseHandle(handle);
  if (gone) return true;
  const std::string hidden = hiddenNameBeside(path, ".removed");
  if (!MoveFileExW(wide(path).c_str(), wide(hidden).c_str(), 0)) {
    setErrnoFrom(GetLastError());
    return false;
  }
  if (DeleteFileW(wide(hidden).c_str())) return true;
  const DWORD error = GetLastError();
  MoveFileExW(wide(hidden).c_str(), wide(path).c_str(), 0);
  setErrnoFrom(error);
  return false;
}

unsigned long processId() { return GetCurrentProcessId(); }

// A process that cannot be opened for lack of rights is there all the same.
bool processRuns(unsigned long id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

std::vector<std::string> directoryNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide(pathIn(directory, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = utf8(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Without memory streams in the runtime: an unnamed file that the system
// keeps in its cache, written whole and read from its start.
FILE* openMemory(const char* data, size_t size) {
  FILE* file = scratchFile();
  if (file && (std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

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
