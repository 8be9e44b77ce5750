// Chunk tags, pad bytes and the bounded reader for chunk bodies.
#include "chunkio.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"

namespace reel {

std::string tagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

void checkChunkFits(uint64_t chunkStart, uint64_t fileLength, uint32_t tag, uint32_t size) {
  const uint64_t body = chunkStart + 8;
  if (body > fileLength || size > fileLength - body) {
    fatalError("failed check: the %s chunk of %u bytes at offset %llu runs past the end of the file",
               tagText(tag).c_str(), size, static_cast<unsigned long long>(chunkStart));
  }
}

int padByte(FILE* in) {
  const int c = std::getc(in);
  if (c != EOF) return c;
  checkShortRead(in);
  return 0;
}

void BodyReader::need(uint64_t count) const {
  if (count > left_) {
    fatalError("failed check: the %s runs past the end of its chunk", what_);
  }
}

template <typename Value>
Value BodyReader::take(uint64_t width, Value (*reader)(FILE*)) {
  need(width);
  left_ -= width;
  return reader(in_);
}

uint8_t BodyReader::u8() { return take(1, readU8); }
uint16_t BodyReader::u16le() { return take(2, readU16LE); }
uint32_t BodyReader::u32le() { return take(4, readU32LE); }
uint32_t BodyReader::u32be() { return take(4, readU32BE); }

void BodyReader::skip(uint64_t count) {
  need(count);
  left_ -= count;
  fseeko(in_, static_cast<off_t>(count), SEEK_CUR);
}

size_t BodyReader::read(uint8_t* buffer, size_t max) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(max, left_));
  const size_t got = readBytes(in_, buffer, want);
  left_ -= got;
  return got;
}

void BodyReader::copyRest(FILE* to) { left_ -= copyBytes(in_, to, left_); }

}  // namespace reel
