// The one place where bytes become unsigned integers of an explicit byte
// order: every reader of the suite, in memory or on a stream, composes its
// values here.
#pragma once

#include <cstddef>
#include <cstdint>

// `width` bytes (1 to 4), the least significant first.
constexpr uint32_t loadLE(const uint8_t* bytes, size_t width) {
  uint32_t value = 0;
  for (size_t i = width; i > 0; --i) value = value << 8 | bytes[i - 1];
  return value;
}

// `width` bytes (1 to 4), the most significant first.
constexpr uint32_t loadBE(const uint8_t* bytes, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = value << 8 | bytes[i];
  return value;
}
