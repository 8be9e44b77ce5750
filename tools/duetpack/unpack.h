// Packed speech samples: a WAVE-style header up to a "data" tag, the
// unpacked length, then a run-length code of signed 16-bit words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One stretch of an unpacked sample: `count` samples, either the literal
// words at byte `from` of the packed sample (little-endian, as the unpacked
// PCM is) or `value` repeated.
struct SampleRun {
  uint32_t count;
  bool literal;
  uint32_t from;
  uint16_t value;
};

// An unpacked sample: `length` bytes of 16-bit mono PCM. It starts with the
// samples the run code produced, kept as runs over the packed bytes so that
// memory stays in proportion to them; the rest, up to length / 2 samples,
// is silence.
struct UnpackedSpeech {
  std::vector<uint8_t> packed;
  std::vector<SampleRun> runs;
  uint32_t length = 0;
};

// Reads the `size` bytes at the absolute `position` of the cluster of
// `fileSize` bytes and unpacks them. Ends the run when the bytes lie outside
// the file or when the header has no "data" tag.
UnpackedSpeech uncompressSpeech(FILE* stream, uint64_t fileSize, uint64_t position, uint32_t size);

// The length in bytes that the sample unpacks to, read from its header
// alone; false when unpacking it would end the run.
bool unpackedLength(FILE* stream, uint64_t fileSize, uint64_t position, uint32_t size, uint32_t& length);
