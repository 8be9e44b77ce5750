// The 44-byte header of the RIFF WAVE files that the tools hand to an
// encoder: integer PCM, every field little-endian.
#pragma once

#include <cstdint>
#include <cstdio>

struct WaveLayout {
  uint32_t rate;      // Hz
  uint16_t channels;
  uint16_t bits;      // per sample
};

constexpr uint32_t kWaveHeaderSize = 44;

// Writes the header of `dataSize` bytes of samples at the stream's position.
// False when the write fell short.
bool writeWaveHeader(FILE* out, const WaveLayout& layout, uint32_t dataSize);
