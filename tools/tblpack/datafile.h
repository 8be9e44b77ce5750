// The game's data file, the per-edition directories of queen.tbl that
// address it, and the scratch files that the new data file is built from.
//
// Every integer in queen.tbl, the scratch directory and the output is
// unsigned big-endian. A directory is a 16-bit entry count followed by
// 21-byte entries: a 12-byte name (NUL-terminated unless it fills all 12),
// a byte carried along unchanged, the data's offset and its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editions.h"
#include "endings.h"
#include "support/core/byte_reader.h"

constexpr const char* kTableFile = "queen.tbl";
constexpr const char* kOutputFile = "queen.1c";
constexpr const char* kScratchTable = "tempfile.tbl";
constexpr const char* kScratchData = "tempfile.dat";
constexpr const char* kSampleFile = "tempfile.sb";

constexpr uint32_t kTag = 0x5154424C;  // "QTBL", written big-endian
constexpr uint64_t kEntrySize = 21;
constexpr uint64_t kScratchHeaderSize = 7;   // tag, compression byte, count
constexpr uint64_t kOutputHeaderSize = 15;   // tag, identifier, two flags, compression byte, count
constexpr uint32_t kSoundHeaderSize = 110;   // dropped: only the samples are encoded

struct DirectoryEntry {
  char name[13];  // the 12 bytes as read, and a NUL
  uint8_t carried;
  uint32_t offset;
  uint32_t size;
};

// Checks the tag and the version (1) at the start of queen.tbl.
void checkTableHeader(FILE* table);

// Reads the edition's directory; it must lie inside queen.tbl.
std::vector<DirectoryEntry> readDirectory(FILE* table, const Edition& edition);

// Entry `k` of the directory entries in `entries` (after the count).
DirectoryEntry directoryEntryAt(const ByteReader& entries, uint64_t k);

// A sound entry has ".SB" (in capitals) in its name.
bool isSound(const DirectoryEntry& entry);

// Copies the entry's data from the data file, less its first `skip` bytes.
// Ends the run when the data does not lie inside the data file.
void copyEntryData(FILE* data, uint64_t dataSize, const DirectoryEntry& entry, uint32_t skip, FILE* to);

void writeScratchHeader(FILE* scratch, uint8_t compression, uint16_t count);
void writeScratchEntry(FILE* scratch, const DirectoryEntry& entry, uint32_t offset, uint32_t size);

// Builds queen.1c from the scratch directory and data, then deletes both.
void assembleOutput(const Edition& edition, uint8_t compression, uint16_t count);
