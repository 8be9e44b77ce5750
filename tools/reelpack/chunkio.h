// Chunk tags, the failure form and pad byte of the animation files, and the
// bounded reader for their chunk bodies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "endings.h"

namespace reel {

// A chunk tag: four ASCII characters read as one big-endian 32-bit value.
constexpr uint32_t fourcc(const char (&t)[5]) {
  return uint32_t{static_cast<uint8_t>(t[0])} << 24 | uint32_t{static_cast<uint8_t>(t[1])} << 16 |
         uint32_t{static_cast<uint8_t>(t[2])} << 8 | uint32_t{static_cast<uint8_t>(t[3])};
}

constexpr uint32_t kFrme = fourcc("FRME");
constexpr uint32_t kFobj = fourcc("FOBJ");
constexpr uint32_t kIact = fourcc("IACT");
constexpr uint32_t kPsad = fourcc("PSAD");
constexpr uint32_t kZfob = fourcc("ZFOB");

// The tag as text, '?' standing for each byte that is no printable character.
std::string tagText(uint32_t tag);

// One byte of `in` after a body, its pad byte: 0 when the file ends
// without it (a file that shrank ends the run, see input_file.h).
int padByte(FILE* in);

// Ends the run when the chunk at `chunkStart`, its header and a body of
// `size` bytes, reaches past `fileLength`. The pad byte after an odd body is
// not counted: a file may end without it.
void checkChunkFits(uint64_t chunkStart, uint64_t fileLength, uint32_t tag, uint32_t size);

// Reads the rest of one chunk body through the byte readers of the support
// library. A read or skip that would reach past the body ends the run,
// naming the structure being read.
class BodyReader {
 public:
  BodyReader(FILE* in, uint64_t size, const char* what) : in_(in), left_(size), what_(what) {}

  uint64_t left() const { return left_; }
  uint8_t u8();
  uint16_t u16le();
  uint32_t u32le();
  uint32_t u32be();
  void skip(uint64_t count);
  // Reads up to `max` bytes of the body; returns how many were read.
  size_t read(uint8_t* buffer, size_t max);
  // Copies the rest of the body to `to`.
  void copyRest(FILE* to);

 private:
  void need(uint64_t count) const;
  template <typename Value>
  Value take(uint64_t width, Value (*reader)(FILE*));

  FILE* in_;
  uint64_t left_;
  const char* what_;
};

}  // namespace reel
