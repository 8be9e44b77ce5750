// Game archives (.PAK): loading, the checked walk of the entry table, listing
// and extraction into the current directory.
#include "pakfile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "support/byteio.h"
#include "support/byteview.h"
#include "support/diagnostics.h"
#include "support/memberfile.h"
#include "support/progress.h"

namespace {

// The whole archive is read in any case, so it is mapped in one go.
#ifdef MAP_POPULATE
constexpr int kMapFlags = MAP_PRIVATE | MAP_POPULATE;
#else
constexpr int kMapFlags = MAP_PRIVATE;
#endif

}  // namespace

void PakFile::loadPak(const char* path) {
  FILE* file = openContainer(path, _identity);
  if (!file) {
    fatalError("couldn't open file '%s'", path);
  }
  const uint64_t length = streamLength(file);
  if (length > UINT32_MAX) {
    std::fclose(file);
    fatalError("failed check: the archive '%s' is larger than its 32-bit offsets can address", path);
  }
  const uint32_t size = static_cast<uint32_t>(length);
  void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, kMapFlags, fileno(file), 0) : MAP_FAILED;
  if (mapped != MAP_FAILED) {
    _buffer = std::unique_ptr<uint8_t[], BufferRelease>(static_cast<uint8_t*>(mapped), BufferRelease{size});
    std::fclose(file);
  } else {
    _buffer = std::unique_ptr<uint8_t[], BufferRelease>(new (std::nothrow) uint8_t[size], BufferRelease{0});
    if (!_buffer) {
      std::fclose(file);
      fatalError("couldn't allocate %" PRIu32 " bytes for file '%s'", size, path);
    }
    const size_t got = std::fread(_buffer.get(), 1, size, file);
    std::fclose(file);
    if (got != size) {
      fatalError("couldn't read file '%s'", path);
    }
  }
  _size = size;
  _open = true;
}

void BufferRelease::operator()(uint8_t* bytes) const {
  if (mappedSize > 0) {
    munmap(bytes, mappedSize);
  } else {
    delete[] bytes;
  }
}

template <class Action>
void PakFile::walkEntries(Action action, bool quiet) const {
  const ByteView pak(_buffer.get(), _size);
  if (!pak.contains(0, 4)) {
    if (quiet) return;
    failedCheck("the archive is shorter than the four bytes of its first offset");
  }
  uint32_t start = pak.u32le(0);
  uint64_t position = 4;
  for (uint32_t index = 0;; ++index) {
    const void* terminator =
        position < _size ? std::memchr(pak.data() + position, 0, _size - position) : nullptr;
    if (!terminator) {
      if (quiet) return;
      fatalError("failed check: the name of entry %" PRIu32 " has no terminating 0 byte inside the archive", index);
    }
    const char* name = reinterpret_cast<const char*>(pak.data() + position);
    if (*name == '\0') {
      return;
    }
    const uint64_t endAt = static_cast<const uint8_t*>(terminator) - pak.data() + 1;
    if (!pak.contains(endAt, 4)) {
      if (quiet) return;
      fatalError("failed check: the end offset of entry %" PRIu32 " runs past the end of the archive", index);
    }
    uint32_t end = pak.u32le(endAt);
    if (end == 0 || end > _size) {
      end = _size;
    }
    if (end < start) {
      if (quiet) return;
      fatalError("failed check: entry %" PRIu32 " ends at %" PRIu32 ", before its start at %" PRIu32, index,
                 end, start);
    }
    if (!action(Entry{name, start, end}) || end == _size) {
      return;
    }
    start = end;
    position = endAt + 4;
  }
}

uint32_t PakFile::reachableEntries() const {
  uint32_t count = 0;
  walkEntries(
      [&count](const Entry&) {
        ++count;
        return true;
      },
      true);
  return count;
}

void PakFile::listFiles() const {
  walkEntries([](const Entry& entry) {
    std::printf("Filename: %s size: %" PRIu32 "\n", entry.name, entry.end - entry.start);
    return true;
  });
}

bool PakFile::extractFile(const std::string& name) const {
  bool found = false;
  bool written = false;
  walkEntries([&](const Entry& entry) {
    if (name != entry.name) {
      return true;
    }
    found = true;
    written = writeEntry(entry);
    return false;
  });
  if (!found) {
    std::printf("File '%s' not found in this pakfile", name.c_str());
  }
  return written;
}

bool PakFile::extractAllFiles() const {
  Progress progress("entries", reachableEntries());
  bool allWritten = true;
  walkEntries([&](const Entry& entry) {
    allWritten = writeEntry(entry) && allWritten;
    progress.advance();
    return true;
  });
  return allWritten;
}

bool PakFile::writeEntry(const Entry& entry) const {
  if (!isPlainFileName(entry.name)) {
    printWarning("refusing to write '%s': a member is written only under a plain file name", entry.name);
    return false;
  }
  // The archive's bytes are mapped: writing over it would also cut them short.
  MemberFile out(entry.name, _identity);
  switch (out.status()) {
    case MemberFile::IsContainer:
      printWarning("refusing to write '%s': it is the archive itself", entry.name);
      return false;
    case MemberFile::NotRegular:
      printToStderr("ERROR: couldn't create file '%s': not a regular file!\n", entry.name);
      return false;
    case MemberFile::CannotCreate:
      printToStderr("ERROR: couldn't create file '%s': %s!\n", entry.name, std::strerror(errno));
      return false;
    case MemberFile::Open:
      break;
  }
  if (!out.writeAndClose(_buffer.get() + entry.start, entry.end - entry.start)) {
    printToStderr("ERROR: couldn't write file '%s'!\n", entry.name);
    return false;
  }
  return true;
}
