// Resource files: records addressed by a table that lies just before an
// 8-byte trailer. Every number is an unsigned 32-bit little-endian value.
//
//   anywhere before T   record contents
//   T + 8·i             offset of record i, then its size
//   F - 8               T, the table offset
//   F - 4               C, the number of records
//
// The table ends where the trailer begins: T + 8·C + 8 = F.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/core/byte_reader.h"

constexpr uint64_t kTrailerSize = 8;

struct ResourceTrailer {
  uint32_t tableOffset;
  uint32_t count;
};

struct RecordEntry {
  uint32_t offset;
  uint32_t size;
};

// Reads T and C from the last 8 bytes of a file of at least 8 bytes.
ResourceTrailer readTrailer(FILE* input, uint64_t fileSize);

// True when the table of C entries at T ends exactly at the trailer.
bool tableEndsAtTrailer(const ResourceTrailer& trailer, uint64_t fileSize);

// The table, from its first entry on; it must lie inside the file.
ByteReader tableOf(FILE* input, const ResourceTrailer& trailer);
// Reads the next table entry.
RecordEntry readRecordEntry(ByteReader& table);

// A record's kind, told by its first bytes.
enum class RecordKind { Wave, Xmidi, Ogg, Unknown };

// Reads up to eight bytes at `offset` (whatever the record's size) and
// classifies them: "RIFF", "FORM", "Ogg", in this order, or unknown.
RecordKind classifyRecord(FILE* input, uint32_t offset);

const char* recordLabel(RecordKind kind);

// Writes the table of `records` and the trailer, the table offset being the
// current position of `output`.
void writeTableAndTrailer(FILE* output, const std::vector<RecordEntry>& records);
