// Packed speech samples: a WAVE-style header up to a "data" tag, the
// unpacked length, then a run-length code of signed 16-bit words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// An unpacked sample: `length` bytes of 16-bit little-endian mono PCM, of
// which the first samples.size() samples are those the run code produced;
// the rest, up to length / 2 samples, is silence.
struct UnpackedSpeech {
  std::vector<uint16_t> samples;
  uint32_t length = 0;
};

// Reads the `size` bytes at the absolute `position` of the cluster and
// unpacks them. Ends the run when the bytes lie outside the file or when
// the header has no "data" tag.
UnpackedSpeech uncompressSpeech(FILE* stream, uint64_t position, uint32_t size);
