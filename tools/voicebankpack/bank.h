// Voice banks: a single file that opens with a table of sample offsets, or an
// index "voices.idx" of records pointing into numbered data files; every
// sample is a complete VOC or RIFF WAVE file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// No bank has more entries than this.
constexpr size_t kMaxEntries = 32768;

// Where the sample of one entry lies.
struct SampleSource {
  uint32_t position = 0;
  uint32_t file = 0;  // the number of its data file; always 0 for a single file
  bool operator==(const SampleSource& other) const { return position == other.position && file == other.file; }
};

// The base name of a single-file bank: the argument up to and including the
// first '.' of its file-name part, or the argument with a '.' appended.
std::string singleFileBase(const std::string& argument);

// Reads the offset table from the start of the file, 32-bit little-endian
// entries up to the first multiple of 4 that begins with "Creative" (8
// bytes) or "RIFF". Element k is the source of entry k; entry 0 has no
// sample. Ends the run when the table runs to the end of the file or past
// kMaxEntries.
std::vector<SampleSource> scanOffsetTable(FILE* bank);

// Reads "voices.idx": 6-byte records of a 16-bit big-endian file number and a
// 32-bit big-endian position, the remainder of the file dropped. Element k
// (k >= 1) is record k; element 0 stands for entry 0, which has no sample,
// and the last record gets no entry. Empty when there is no whole record.
std::vector<SampleSource> readMacIndex(FILE* index);

// The name of the data file of a `mac` bank record.
std::string macDataFileName(uint32_t file);

enum class SampleKind { None, Voc, Wave };

// What begins at `position`: the 8 bytes "Creative" of a VOC file, the 4
// bytes "RIFF" of a WAVE file, or neither (also past the end of the file).
SampleKind sampleKindAt(FILE* input, uint64_t position);
