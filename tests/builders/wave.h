// RIFF WAVE files of PCM samples, and sine tones to fill them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

// The 44-byte header of a PCM WAVE file whose data chunk holds dataSize bytes.
inline std::string waveHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize) {
  const uint32_t blockAlign = channels * (bits / 8u);
  return ByteWriter()
      .tag("RIFF").u32le(dataSize + 36).tag("WAVE")
      .tag("fmt ").u32le(16).u16le(1).u16le(channels).u32le(rate).u32le(rate * blockAlign).u16le(blockAlign).u16le(bits)
      .tag("data").u32le(dataSize);
}

// A 16-bit mono WAVE file of the given samples.
inline std::string monoWave16(const std::vector<int16_t>& samples, uint32_t rate = 22050) {
  ByteWriter w;
  w.raw(waveHeader(1, rate, 16, 2 * static_cast<uint32_t>(samples.size())));
  for (int16_t s : samples) w.u16le(static_cast<uint16_t>(s));
  return w;
}

// `count` samples of a sine tone of `hz` at `rate`, peaking at `amplitude`.
inline std::vector<int16_t> sineTone(double hz, uint32_t rate, uint32_t count, double amplitude) {
  std::vector<int16_t> samples(count);
  for (uint32_t k = 0; k < count; ++k) {
    samples[k] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * k / rate));
  }
  return samples;
}
