// Game archives (.PAK): loading, the checked walk of the entry table, listing
// and extraction into the current directory.
#include "pakfile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "support/byteview.h"
#include "support/diagnostics.h"
#include "support/input_file.h"
#include "support/progress.h"
#include "support/unsafe_names.h"
#include "support/written_file.h"

namespace {

constexpr FailureForm kArchiveFailure = {"ERROR: couldn't open file '%s'!\n", nullptr, true, 1};

}  // namespace

void PakFile::loadPak(const char* path) {
  const InputFile file(path, &kArchiveFailure);
  if (file.size() > UINT32_MAX) {
    fatalError("failed check: the archive '%s' is larger than its 32-bit offsets can address", path);
  }
  const uint32_t size = static_cast<uint32_t>(file.size());
  try {
    _buffer.resize(size);
  } catch (const std::bad_alloc&) {
    fatalError("couldn't allocate %" PRIu32 " bytes for file '%s'", size, path);
  }
  if (readBytes(file.stream(), _buffer.data(), size) != size) {
    fatalError("couldn't read file '%s'", path);
  }
  _identity = file.identity();
  _size = size;
  _open = true;
}

template <class Action>
void PakFile::walkEntries(Action action, bool quiet) const {
  const ByteView pak(_buffer.data(), _size);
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
  WrittenFile out = WrittenFile::member(entry.name, _identity);
  switch (out.status()) {
    case WrittenFile::IsInput:
      printWarning("refusing to write '%s': it is the archive itself", entry.name);
      return false;
    case WrittenFile::NotRegular:
      printToStderr("ERROR: couldn't create file '%s': not a regular file!\n", entry.name);
      return false;
    case WrittenFile::CannotCreate:
      printToStderr("ERROR: couldn't create file '%s': %s!\n", entry.name, std::strerror(out.error()));
      return false;
    case WrittenFile::Open:
      break;
  }
  const size_t length = entry.end - entry.start;
  if (std::fwrite(_buffer.data() + entry.start, 1, length, out.stream()) != length || !out.commit()) {
    printToStderr("ERROR: couldn't write file '%s'!\n", entry.name);
    return false;
  }
  return true;
}
