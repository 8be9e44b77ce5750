// The editions of the game's data file, told apart by its exact size, and
// the entries that some editions take from patch files.
#pragma once

#include <cstdint>

struct Edition {
  char identifier[6];        // five characters and a NUL, written out as they are
  uint8_t firstFlag;         // both flags are carried into the output header
  uint8_t secondFlag;
  uint32_t directoryOffset;  // where this edition's directory lies in queen.tbl
  uint32_t dataFileSize;
};

// The first edition whose data file has this size, or nullptr.
const Edition* editionOfSize(uint64_t dataFileSize);

// The same; without one the run ends with "Unknown/unsupported FOTAQ
// version!" and status 1.
const Edition& findVersion(uint64_t dataFileSize);

// True when this edition replaces the named entry by a file of that name.
bool isPatchEntry(const Edition& edition, const char* entryName);
