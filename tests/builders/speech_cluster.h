// Speech clusters of the two-CD sword game: a header of a room table and a
// sample index, then samples packed with a run-length code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace speech {

// A packed speech sample: a WAVE-style header of `tagAt` bytes, the "data"
// tag, the unpacked length in bytes and the run code words, then `tail`.
inline std::string packed(uint32_t length, const std::vector<int>& code, size_t tagAt = 36,
                          const std::string& tail = "") {
  ByteWriter w;
  if (tagAt == 36) {
    w.tag("RIFF").u32le(0).tag("WAVE").tag("fmt ").u32le(16).zeros(16);
  } else {
    w.zeros(tagAt);
  }
  w.tag("data").u32le(length);
  for (const int v : code) w.u16le(static_cast<uint16_t>(v));
  return w.raw(tail);
}

// Two rooms; the first word of the table is its size in bytes.
inline const std::vector<uint32_t> kRooms = {8, 0xCAFEF00D};

// A cluster of the given room table and samples; an empty string is an
// absent sample, indexed (0, 0). `padWords` extra zero words end the header.
inline std::string cluster(const std::vector<std::string>& samples, const std::vector<uint32_t>& rooms = kRooms,
                           uint32_t padWords = 0) {
  const uint32_t headerSize = static_cast<uint32_t>(8 + 4 * rooms.size() + 8 * samples.size() + 4 * padWords);
  ByteWriter w;
  w.u32le(headerSize);
  for (const uint32_t word : rooms) w.u32le(word);
  w.u32le(0);
  uint32_t offset = 0;  // counted from the end of the header
  for (const std::string& s : samples) {
    w.u32le(s.empty() ? 0 : offset).u32le(static_cast<uint32_t>(s.size()));
    offset += static_cast<uint32_t>(s.size());
  }
  w.zeros(4 * padWords);
  for (const std::string& s : samples) w.raw(s);
  return w;
}

}  // namespace speech
