// The checked reader of a byte range of a stream.
#include "support/core/byte_reader.h"

#include <sys/types.h>

#include <algorithm>

#include "support/core/byte_order.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"

void ByteReader::need(uint64_t count) const {
  if (count > left_) {
    fatalError("failed check: the %s runs past the end of its chunk", what_);
  }
}

uint32_t ByteReader::take(size_t width, bool bigEndian) {
  need(width);
  uint8_t bytes[4];
  if (readBytes(in_, bytes, width) != width) fatalError("failed check: the %s can be read whole", what_);
  left_ -= width;
  return bigEndian ? loadBE(bytes, width) : loadLE(bytes, width);
}

void ByteReader::skip(uint64_t count) {
  need(count);
  left_ -= count;
  fseeko(in_, static_cast<off_t>(count), SEEK_CUR);
}

size_t ByteReader::read(uint8_t* buffer, size_t max) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(max, left_));
  const size_t got = readBytes(in_, buffer, want);
  left_ -= got;
  return got;
}

void ByteReader::copyRest(FILE* to) { left_ -= copyBytes(in_, to, left_); }

ByteReader ByteReader::sub(uint64_t length, const char* what) {
  need(length);
  left_ -= length;
  return ByteReader(in_, length, what);
}
