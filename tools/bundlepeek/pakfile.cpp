// Game archives (.PAK): loading, the checked walk of the entry table, listing
// and extraction into the current directory.
#include "pakfile.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "endings.h"
#include "support/core/byte_reader.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/progress.h"
#include "support/core/unsafe_names.h"
#include "support/core/written_file.h"

namespace {

// The table is read in pieces of this size, as far as the walk reaches.
constexpr uint64_t kTablePiece = 64 * 1024;

// A name as a diagnostic shows it: a damaged table's bytes that are no
// printable ASCII (a line feed, an escape) appear as \xNN, so that the
// message stays one line and the terminal is left alone.
std::string shownName(const char* name) {
  std::string shown;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
    if (*c >= 0x20 && *c < 0x7F && *c != '\\') {
      shown += static_cast<char>(*c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *c);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace

void PakFile::loadPak(const char* path) {
  _file = InputFile(path, &kArchiveFailure);
  // A size of exactly UINT32_MAX still passes, so the cast to `_size` below cannot drop bits.
  if (_file.size() > UINT32_MAX) {
    fatalError("failed check: the archive '%s' is larger than its 32-bit offsets can address", path);
  }
  _size = static_cast<uint32_t>(_file.size());
  _open = true;
}

// The table is read in pieces as the walk comes to them.
bool PakFile::reach(uint64_t end) const {
  // The sum is 64 bits wide, so a caller's `endAt + 4` near the 4 GiB limit cannot wrap and slip
  // through.
  if (end > _size) return false;
  while (_head.size() < end) {
    const size_t have = _head.size();
    // At least a full piece, but no more than the archive still holds: with 100000 bytes, reach(4)
    // reads 65536 and a later reach(65540) reads the remaining 34464.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(end - have, kTablePiece), _size - have));
    _head.resize(have + piece);
    // The seek is repeated for each piece because writeEntry copies members from the same stream
    // between two steps of a walk.
    if (fseeko(_file.stream(), static_cast<off_t>(have), SEEK_SET) != 0 ||
        readBytes(_file.stream(), _head.data() + have, piece) != piece) {
      fatalError("couldn't read file '%s'", _file.path().c_str());
    }
  }
  return true;
}

// Searches the bytes already held and, when they have no 0, reads one more piece and searches
// again from `position`, so a name may straddle pieces.
bool PakFile::findZero(uint64_t position, uint64_t& at) const {
  for (;;) {
    if (position < _head.size()) {
      const void* zero = std::memchr(_head.data() + position, 0, _head.size() - position);
      if (zero) {
        at = static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - _head.data());
        return true;
      }
    }
    if (_head.size() >= _size) return false;
    // The target is capped at `_size`, so reach cannot return false here and its result is not
    // needed.
    reach(std::min<uint64_t>(_size, _head.size() + kTablePiece));
  }
}

// The table lies before the data of the first entry: a name that begins
// there is a further entry, whereas bytes from there on are data.
bool PakFile::namesFollow(uint64_t position, uint32_t firstData) const {
  return position < firstData && reach(position + 1) && _head[position] != 0;
}

uint32_t PakFile::u32le(uint64_t at) const { return ByteReader(_head).u32le(at); }

template <class Action>
void PakFile::walkEntries(Action action, bool quiet) const {
  if (!reach(4)) {
    if (quiet) return;
    failedCheck("the archive is shorter than the four bytes of its first offset");
  }
  uint32_t start = u32le(0);
  const uint32_t firstData = start;
  uint64_t position = 4;
  for (uint32_t index = 0;; ++index) {
    uint64_t terminator = 0;
    if (!findZero(position, terminator)) {
      if (quiet) return;
      fatalError("failed check: the name of entry %" PRIu32 " has no terminating 0 byte inside the archive", index);
    }
    if (terminator == position) {
      return;  // an empty name
    }
    const uint64_t endAt = terminator + 1;
    if (!reach(endAt + 4)) {
      if (quiet) return;
      fatalError("failed check: the end offset of entry %" PRIu32 " runs past the end of the archive", index);
    }
    uint32_t end = u32le(endAt);
    const char* name = reinterpret_cast<const char*>(_head.data() + position);
    if (end > _size && namesFollow(endAt + 4, firstData)) {
      if (quiet) return;
      fatalError("failed check: the archive is cut short: entry %" PRIu32 " '%s' ends at %" PRIu32
                 ", past the archive's %" PRIu32 " bytes, and further entries follow",
                 index, shownName(name).c_str(), end, _size);
    }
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
    // Set before writing, so a failed write is not also reported as a missing file.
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
  // The entries that the walk will reach, and the room their files take.
  uint32_t count = 0;
  SpaceNeed need;
  walkEntries(
      [&](const Entry& entry) {
        ++count;
        if (isPlainFileName(entry.name)) need.output(entry.name, entry.end - entry.start);
        return true;
      },
      true);
  need.check();
  Progress progress("entries", count);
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
  WrittenFile out = WrittenFile::member(entry.name, _file.identity());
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
  // The walk gives only members that lie inside the archive (and one that
  // shrinks ends the run), so a copy that falls short met a failed write.
  const uint64_t length = entry.end - entry.start;
  const bool whole = copyRange(_file.stream(), entry.start, length, out.stream()) == length;
  const int error = whole ? 0 : errno;
  if (!whole || !out.commit()) {
    const int why = whole ? out.error() : error;
    if (why != 0) {
      printToStderr("ERROR: couldn't write file '%s': %s!\n", entry.name, std::strerror(why));
    } else {
      printToStderr("ERROR: couldn't write file '%s'!\n", entry.name);
    }
    return false;
  }
  return true;
}
