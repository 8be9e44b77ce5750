// The one checked reader of untrusted bytes, in memory or on a stream.
#include "support/core/byte_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "support/core/byte_order.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"

ByteReader ByteReader::untilEnd(FILE* in) {
  ByteReader rest(in, UINT64_MAX, "stream");
  rest.untilEnd_ = true;
  return rest;
}

void ByteReader::outside(uint64_t offset, uint64_t length) const {
  if (what_) fatalError("failed check: the %s runs past the end of its chunk", what_);
  fatalError("failed check: %llu bytes at offset %llu inside a buffer of %llu bytes",
             static_cast<unsigned long long>(length), static_cast<unsigned long long>(offset),
             static_cast<unsigned long long>(size_));
}

void ByteReader::need(uint64_t count) const {
  if (count > size_) outside(0, count);
}

const uint8_t* ByteReader::at(uint64_t offset, uint64_t length) const {
  if (in_) fatalError("failed check: the %s is read in order", what_);
  if (!contains(offset, length)) outside(offset, length);
  return data_ + offset;
}

uint16_t ByteReader::u16le(uint64_t offset) const { return static_cast<uint16_t>(loadLE(at(offset, 2), 2)); }
uint16_t ByteReader::u16be(uint64_t offset) const { return static_cast<uint16_t>(loadBE(at(offset, 2), 2)); }
uint32_t ByteReader::u32le(uint64_t offset) const { return loadLE(at(offset, 4), 4); }
uint32_t ByteReader::u32be(uint64_t offset) const { return loadBE(at(offset, 4), 4); }

ByteReader ByteReader::sub(uint64_t offset, uint64_t length) const {
  return ByteReader(at(offset, length), static_cast<size_t>(length));
}

// The next `width` bytes, or at the end of a stream's rest those there were.
size_t ByteReader::fetch(uint8_t* into, size_t width) {
  need(width);
  size_t got = width;
  if (in_) {
    got = readBytes(in_, into, width);
    if (got < width && !untilEnd_) fatalError("failed check: the %s can be read whole", what_);
    metEnd_ = metEnd_ || got < width;
  } else {
    std::memcpy(into, data_, width);
    data_ += width;
  }
  size_ -= got;
  return got;
}

// At the end of a stream each missing byte is getc's end-of-file value, -1,
// as the stream readers compose it: a big-endian value shifts it in last and
// so has every bit set, a little-endian one has 0xFF in each missing byte.
uint32_t ByteReader::take(size_t width, bool bigEndian) {
  uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const size_t got = fetch(bytes, width);
  if (bigEndian) return got < width ? UINT32_MAX : loadBE(bytes, width);
  return loadLE(bytes, width);
}

void ByteReader::skip(uint64_t count) {
  need(count);
  size_ -= count;
  if (in_) {
    fseeko(in_, static_cast<off_t>(count), SEEK_CUR);
  } else {
    data_ += count;
  }
}

size_t ByteReader::read(uint8_t* buffer, size_t max) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(max, size_));
  size_t got = want;
  if (in_) {
    got = readBytes(in_, buffer, want);
  } else if (want > 0) {
    std::memcpy(buffer, data_, want);
    data_ += want;
  }
  size_ -= got;
  return got;
}

void ByteReader::copyRest(FILE* to) {
  if (in_) {
    size_ -= copyBytes(in_, to, size_);
    return;
  }
  if (size_ == 0) return;
  std::fwrite(data_, 1, static_cast<size_t>(size_), to);
  data_ += size_;
  size_ = 0;
}

ByteReader ByteReader::next(uint64_t length, const char* what) {
  need(length);
  ByteReader range = in_ ? ByteReader(in_, length, what) : ByteReader(data_, static_cast<size_t>(length));
  range.what_ = what;
  size_ -= length;
  if (!in_) data_ += length;  // the stream reaches the bytes after them once they are read
  return range;
}
