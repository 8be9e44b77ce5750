// Resource files: trailer, table, record kinds.
#include "resource.h"

#include <cstring>

#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/input_file.h"

// Reads and writes the end of a resource file and names what its records hold. A reader takes the
// trailer first, tests it with tableEndsAtTrailer, and only then steps through the table. The
// input functions seek on one shared stream, so a caller has to seek again before copying a
// record.
ResourceTrailer readTrailer(FILE* input, uint64_t fileSize) {
  fseeko(input, static_cast<off_t>(fileSize - kTrailerSize), SEEK_SET);
  ByteReader fields(input, kTrailerSize, "trailer");
  ResourceTrailer trailer;
  trailer.tableOffset = fields.u32le();
  trailer.count = fields.u32le();
  return trailer;
}

bool tableEndsAtTrailer(const ResourceTrailer& trailer, uint64_t fileSize) {
  // Widened to 64 bits before multiplying: a count of 0x20000000 times 8 would wrap to 0 in 32
  // bits. T = 100 and C = 3 need a file of 100 + 24 + 8 = 132 bytes.
  return uint64_t{trailer.tableOffset} + 8 * uint64_t{trailer.count} + kTrailerSize == fileSize;
}

ByteReader tableOf(FILE* input, const ResourceTrailer& trailer) {
  fseeko(input, trailer.tableOffset, SEEK_SET);
  return ByteReader(input, 8 * uint64_t{trailer.count}, "record table");
}

RecordEntry readRecordEntry(ByteReader& table) {
  RecordEntry record;
  record.offset = table.u32le();
  record.size = table.u32le();
  return record;
}

RecordKind classifyRecord(FILE* input, uint32_t offset) {
  char head[8] = {};
  fseeko(input, offset, SEEK_SET);
  // Near the end of the file fewer bytes arrive; a tag longer than what was read cannot match.
  const size_t got = readBytes(input, head, sizeof head);
  const auto startsWith = [&](const char* tag) {
    const size_t length = std::strlen(tag);
    return got >= length && std::memcmp(head, tag, length) == 0;
  };
  if (startsWith("RIFF")) return RecordKind::Wave;
  if (startsWith("FORM")) return RecordKind::Xmidi;
  if (startsWith("Ogg")) return RecordKind::Ogg;
  return RecordKind::Unknown;
}

const char* recordLabel(RecordKind kind) {
  switch (kind) {
    case RecordKind::Wave:
      return "Wave file: ";
    case RecordKind::Xmidi:
      return "XMIDI file: ";
    case RecordKind::Ogg:
      return "Ogg file: ";
    case RecordKind::Unknown:
      break;
  }
  return "unknown file: ";
}

void writeTableAndTrailer(FILE* output, const std::vector<RecordEntry>& records) {
  // Taken before the loop, since each write moves the position.
  const uint32_t tableOffset = static_cast<uint32_t>(ftello(output));
  for (const RecordEntry& record : records) {
    writeU32LE(output, record.offset);
    writeU32LE(output, record.size);
  }
  writeU32LE(output, tableOffset);
  writeU32LE(output, static_cast<uint32_t>(records.size()));
}
