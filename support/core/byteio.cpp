// Unsigned integers of explicit byte order on byte streams, and stream sizes.
#include "support/core/byteio.h"

#include "support/core/byte_order.h"
#include "support/core/input_file.h"

namespace {

// One byte as getc gives it; the end of the file is told from a file that
// shrank first.
int readByte(FILE* stream) {
  const int c = std::getc(stream);
  if (c == EOF) checkShortRead(stream);
  return c;
}

// The bytes of one value, a missing one read as the low 8 bits of getc's
// end-of-file value, 0xFF. False when any was missing.
bool readValueBytes(FILE* stream, uint8_t* bytes, size_t width) {
  bool whole = true;
  for (size_t i = 0; i < width; ++i) {
    const int c = readByte(stream);
    whole = whole && c != EOF;
    bytes[i] = static_cast<uint8_t>(c);
  }
  return whole;
}

// Big-endian: the bytes were shifted in and OR-ed as the ints that getc
// gave, so a missing byte (-1) sets every bit of the value.
uint32_t readBE(FILE* stream, size_t width) {
  uint8_t bytes[4];
  return readValueBytes(stream, bytes, width) ? loadBE(bytes, width) : UINT32_MAX;
}

// Little-endian: each missing byte is 0xFF.
uint32_t readLE(FILE* stream, size_t width) {
  uint8_t bytes[4];
  readValueBytes(stream, bytes, width);
  return loadLE(bytes, width);
}

}  // namespace

uint8_t readU8(FILE* stream) { return static_cast<uint8_t>(readByte(stream)); }
uint16_t readU16BE(FILE* stream) { return static_cast<uint16_t>(readBE(stream, 2)); }
uint16_t readU16LE(FILE* stream) { return static_cast<uint16_t>(readLE(stream, 2)); }
uint32_t readU32BE(FILE* stream) { return readBE(stream, 4); }
uint32_t readU32LE(FILE* stream) { return readLE(stream, 4); }

void writeU8(FILE* stream, uint32_t value) { std::putc(static_cast<int>(value & 0xFFu), stream); }

void writeU16BE(FILE* stream, uint16_t value) {
  writeU8(stream, value >> 8);
  writeU8(stream, value);
}

void writeU16LE(FILE* stream, uint16_t value) {
  writeU8(stream, value);
  writeU8(stream, value >> 8);
}

void writeU32BE(FILE* stream, uint32_t value) {
  writeU8(stream, value >> 24);
  writeU8(stream, value >> 16);
  writeU8(stream, value >> 8);
  writeU8(stream, value);
}

void writeU32LE(FILE* stream, uint32_t value) {
  writeU8(stream, value);
  writeU8(stream, value >> 8);
  writeU8(stream, value >> 16);
  writeU8(stream, value >> 24);
}

uint64_t streamLength(FILE* stream) {
  const off_t position = ftello(stream);
  fseeko(stream, 0, SEEK_END);
  const off_t size = ftello(stream);
  fseeko(stream, position, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

uint32_t streamSize(FILE* stream) { return static_cast<uint32_t>(streamLength(stream)); }
