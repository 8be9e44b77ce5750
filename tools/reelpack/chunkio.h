// Chunk tags and pad bytes of the animation files; their chunk bodies are
// read through a ByteReader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "endings.h"
#include "support/core/byte_reader.h"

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

}  // namespace reel
