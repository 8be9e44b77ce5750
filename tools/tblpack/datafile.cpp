// queen.tbl, the data file and the scratch directory.
#include "datafile.h"

#include <cstring>

#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"

void checkTableHeader(FILE* table) {
  char tag[4] = {};
  // A file shorter than four bytes fails here too. On success the stream stands at byte 4, where
  // the version is read next.
  if (readBytes(table, tag, sizeof tag) != sizeof tag || std::memcmp(tag, "QTBL", 4) != 0) {
    endRun(kInvalidTable);
  }
  if (readU32BE(table) != 1) {
    endRun(kOutdatedTable);
  }
}

std::vector<DirectoryEntry> readDirectory(FILE* table, const Edition& edition) {
  const uint64_t tableSize = streamLength(table);
  const uint64_t start = edition.directoryOffset;
  // The two bytes of the count must fit before they are read; the sum is 64-bit, so it cannot
  // wrap.
  if (start + 2 > tableSize) {
    fatalError("failed check: the directory of edition %s at offset %llu lies outside %s", edition.identifier,
               static_cast<unsigned long long>(start), kTableFile);
  }
  fseeko(table, static_cast<off_t>(start), SEEK_SET);
  const uint16_t count = ByteReader(table, 2, "directory size").u16be();
  // With the directory at 8 and a count of 2, the table needs at least 8 + 2 + 42 = 52 bytes.
  if (start + 2 + kEntrySize * count > tableSize) {
    fatalError("failed check: the directory of %u entries at offset %llu runs past the end of %s", count,
               static_cast<unsigned long long>(start), kTableFile);
  }
  std::vector<uint8_t> bytes(kEntrySize * count);
  if (readBytes(table, bytes.data(), bytes.size()) != bytes.size()) {
    fatalError("failed check: the directory of edition %s could not be read from %s", edition.identifier,
               kTableFile);
  }
  const ByteReader view(bytes);
  std::vector<DirectoryEntry> entries(count);
  for (uint16_t k = 0; k < count; ++k) entries[k] = directoryEntryAt(view, k);
  return entries;
}

DirectoryEntry directoryEntryAt(const ByteReader& entries, uint64_t k) {
  // Entry 2 starts at 42: name at 42 to 53, carried byte at 54, offset at 55, size at 59.
  const uint64_t at = kEntrySize * k;
  DirectoryEntry entry;
  std::memcpy(entry.name, entries.sub(at, 12).data(), 12);
  // A name that fills all 12 bytes brings no NUL, and isSound() and isPatchEntry() search it as a
  // C string.
  entry.name[12] = '\0';
  entry.carried = entries.u8(at + 12);
  entry.offset = entries.u32be(at + 13);
  entry.size = entries.u32be(at + 17);
  return entry;
}

bool isSound(const DirectoryEntry& entry) { return std::strstr(entry.name, ".SB") != nullptr; }

// `skip` must not exceed the entry's size, or the count wraps; soundJob() checks this before it
// calls.
void copyEntryData(FILE* data, uint64_t dataSize, const DirectoryEntry& entry, uint32_t skip, FILE* to) {
  // Widened before adding: 0xFFFFFFF0 + 0x20 in 32 bits would wrap to 0x10 and pass the check.
  const uint64_t end = uint64_t{entry.offset} + entry.size;
  const uint64_t count = entry.size - skip;
  fseeko(data, static_cast<off_t>(entry.offset) + skip, SEEK_SET);
  // The range is tested first, so an entry outside the file copies nothing.
  if (end > dataSize || copyBytes(data, to, count) != count) {
    fatalError("failed check: the data of entry %s runs past the end of the data file", entry.name);
  }
}

void writeScratchHeader(FILE* scratch, uint8_t compression, uint16_t count) {
  writeU32BE(scratch, kTag);
  writeU8(scratch, compression);
  writeU16BE(scratch, count);
}

// Takes the new offset and size, not the entry's own. The offset counts from the start of the
// scratch data; assembleOutput() shifts it.
void writeScratchEntry(FILE* scratch, const DirectoryEntry& entry, uint32_t offset, uint32_t size) {
  std::fwrite(entry.name, 1, 12, scratch);
  writeU8(scratch, entry.carried);
  writeU32BE(scratch, offset);
  writeU32BE(scratch, size);
}
