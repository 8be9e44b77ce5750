// Chunk tags, pad bytes and the bounds of a chunk.
#include "chunkio.h"

#include "support/core/byte_reader.h"
#include "support/core/diagnostics.h"

namespace reel {

std::string tagText(uint32_t tag) {
  std::string text;
  // Takes the top byte first, so the characters come out in the order fourcc packs them.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

void checkChunkFits(uint64_t chunkStart, uint64_t fileLength, uint32_t tag, uint32_t size) {
  const uint64_t body = chunkStart + 8;
  // The first test keeps the unsigned subtraction from wrapping. With a 20-byte file and a chunk
  // at 8, body is 16 and sizes up to 4 pass.
  if (body > fileLength || size > fileLength - body) {
    fatalError("failed check: the %s chunk of %u bytes at offset %llu runs past the end of the file",
               tagText(tag).c_str(), size, static_cast<unsigned long long>(chunkStart));
  }
}

int padByte(FILE* in) {
  ByteReader rest = ByteReader::untilEnd(in);
  const uint8_t pad = rest.u8();
  // Asked after the read, so a missing byte gives 0.
  return rest.metEnd() ? 0 : pad;
}

}  // namespace reel
