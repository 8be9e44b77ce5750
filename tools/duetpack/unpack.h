// Packed speech samples: a WAVE-style header up to a "data" tag, the
// unpacked length, then a run-length code of signed 16-bit words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One stretch of an unpacked sample: `count` samples of one value.
struct SampleRun {
  uint16_t value;
  uint32_t count;
};

// An unpacked sample: `length` bytes of 16-bit mono PCM. It starts with the
// samples the run code produced, kept as runs so that memory stays in
// proportion to the packed bytes; the rest, up to length / 2 samples, is
// silence.
struct UnpackedSpeech {
  std::vector<SampleRun> runs;
  uint32_t length = 0;
};

// Reads the `size` bytes at the absolute `position` of the cluster of
// `fileSize` bytes and unpacks them. Ends the run when the bytes lie outside
// the file or when the header has no "data" tag.
UnpackedSpeech uncompressSpeech(FILE* stream, uint64_t fileSize, uint64_t position, uint32_t size);
