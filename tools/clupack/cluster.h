// Cluster files: an index of delta-coded 16-bit speech sounds, and the
// cluster of encoded streams that is made from one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/encoder/encoder.h"

constexpr uint32_t kClusterSignature = 0xFFF0FFF0;  // read and written big-endian
constexpr uint32_t kSampleRate = 22050;

// Input index entry i: 8 bytes at 8 + 8·i.
struct ClusterEntry {
  uint32_t offset;
  uint32_t sampleCount;
  bool empty() const { return offset == 0 || sampleCount == 0; }
};

// Reads the index of `count` entries once, the stream standing after the
// signature. Ends the run naming the failed check when the index, or the
// S + 1 data bytes of a non-empty entry, run past the end of the file.
std::vector<ClusterEntry> readClusterIndex(FILE* input, uint32_t count, uint64_t fileSize);

// Writes the sound of a non-empty entry to `wav` as a mono 22050 Hz WAVE
// file. Its bytes lie inside the file: a read that falls short fails a check.
void writeDecodedWave(FILE* input, const ClusterEntry& entry, FILE* wav);

// The output file name: the path's last component (after the last '/', '\'
// or ':'), cut to 39 characters, its last character replaced by 3, g or f.
// Empty when the last component is empty.
std::string clusterOutputName(const std::string& inputPath, EncoderKind kind);
