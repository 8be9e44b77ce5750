// Crunched files: the backwards bit reader and the token decoder.
#include "decrunch.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 256> reversedBytes() {
  std::array<uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    table[b] = static_cast<uint8_t>(r);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kReversed = reversedBytes();

uint32_t reverseBits(uint32_t v) {
  return uint32_t{kReversed[v & 0xFF]} << 24 | uint32_t{kReversed[(v >> 8) & 0xFF]} << 16 |
         uint32_t{kReversed[(v >> 16) & 0xFF]} << 8 | kReversed[v >> 24];
}

// 31 for a word with bit 31 set, 0 for a word of value 0 or 1.
unsigned highestSetBit(uint32_t word) { return word == 0 ? 0 : 31 - static_cast<unsigned>(__builtin_clz(word)); }

// The stream's bits are taken lowest first from each word, and a value of k
// bits is assembled with the first bit taken as its most significant. Each
// word is therefore bit-reversed into the top of a 64-bit buffer, from which
// a value of k bits is simply the top k bits.
//
// A word is loaded only when a value needs more bits than the buffer holds,
// so running out happens exactly where a bit-at-a-time reader would: at the
// first bit that would come from before the start of the file. After that
// every value reads as 0 and failed() is true.
class BitReader {
 public:
  explicit BitReader(ByteReader packed) : packed_(packed), position_(packed.size() - kTrailerSize) {
    const uint32_t first = packed.u32be(position_);
    count_ = highestSetBit(first);
    // Only the bits below the end marker are stream bits.
    buffer_ = (uint64_t{reverseBits(first)} << 32) & ~(~uint64_t{0} >> count_);
  }

  uint32_t get(unsigned k) {
    if (count_ < k && !refill()) {
      failed_ = true;
      return 0;
    }
    const uint32_t value = static_cast<uint32_t>(buffer_ >> (64 - k));
    buffer_ <<= k;
    count_ -= k;
    return value;
  }

  bool failed() const { return failed_; }
  uint64_t wordsBelow() const { return position_ / 4; }

 private:
  bool refill() {
    if (failed_ || position_ < 4) {
      return false;
    }
    position_ -= 4;
    buffer_ |= uint64_t{reverseBits(packed_.u32be(position_))} << (32 - count_);
    count_ += 32;
    return true;
  }

  ByteReader packed_;
  uint64_t position_;  // start of the word loaded last
  uint64_t buffer_;    // count_ stream bits at the top, zeros below
  unsigned count_;
  bool failed_ = false;
};

}  // namespace

uint32_t unpackedLength(ByteReader packed) { return packed.u32be(packed.size() - 4); }

bool lengthFitsBits(ByteReader packed) {
  return lengthFitsBits(packed.size(), packed.sub(packed.size() - kTrailerSize, kTrailerSize));
}

bool lengthFitsBits(uint64_t size, ByteReader trailer) {
  const uint64_t wordsBelow = (size - kTrailerSize) / 4;
  const uint64_t bits = highestSetBit(trailer.u32be(0)) + 32 * wordsBelow;
  if (bits >= (uint64_t{1} << 40)) {
    return true;  // room for far more than any 32-bit length
  }
  return uint64_t{unpackedLength(trailer)} * 23 <= bits * 256;
}

bool decrunch(ByteReader packed, uint8_t* out, uint64_t* unusedWords) {
  const uint32_t length = unpackedLength(packed);
  BitReader bits(packed);
  uint32_t q = length;  // out[q..length) is written
  while (q > 0) {
    uint32_t count = 0;
    unsigned distanceBits = 0;
    bool literal = false;
    if (bits.get(1) == 0) {
      if (bits.get(1) == 0) {
        literal = true;
        count = bits.get(3) + 1;
      } else {
        count = 2;
        distanceBits = 8;
      }
    } else {
      switch (bits.get(2)) {
        case 0:
          count = 3;
          distanceBits = 9;
          break;
        case 1:
          count = 4;
          distanceBits = 10;
          break;
        case 2:
          count = bits.get(8) + 1;
          distanceBits = 12;
          break;
        default:
          literal = true;
          count = bits.get(8) + 9;
          break;
      }
    }
    if (bits.failed() || count > q) {
      return false;
    }
    if (literal) {
      for (uint32_t i = 0; i < count; ++i) {
        out[--q] = static_cast<uint8_t>(bits.get(8));
      }
      if (bits.failed()) {
        return false;
      }
      continue;
    }
    const uint32_t distance = bits.get(distanceBits);
    // A distance of 0 would copy a byte onto itself before it was written.
    if (bits.failed() || distance == 0 || uint64_t{q} + distance > length) {
      return false;
    }
    q -= count;
    uint8_t* to = out + q;
    if (distance >= count) {
      std::memcpy(to, to + distance, count);
    } else {
      // Overlapping: each byte comes from one already written above it, so
      // the copy runs downwards and repeats a pattern of `distance` bytes.
      for (uint32_t i = count; i-- > 0;) to[i] = to[i + distance];
    }
  }
  if (unusedWords) *unusedWords = bits.wordsBelow();
  return true;
}
