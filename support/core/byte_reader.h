// The one checked reader of untrusted bytes: a range of bytes in memory, or
// the next bytes of a stream, that only shrinks as it is read.
//
// Integers are read in order from the front of the range, which moves on by
// what was read; a range of bytes in memory can also be read at offsets from
// its front without moving it. Offsets and lengths are 64-bit and compared
// against the bytes left, so no sum of values read from a file can wrap. A
// read past the end of the range ends the run with a failed check: named
// after the structure when the range has a name, else giving the bytes and
// offset asked for. Callers with a message of their own test contains() or
// size() first.
//
// The rest of a stream (untilEnd) has no end of its own: a read that meets
// the end of the stream gives the end-of-file values of the stream readers
// (see byteio.h), and metEnd() tells that it did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class ByteReader {
 public:
  ByteReader() = default;
  // The bytes [data, data + size) in memory.
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
  // The next `size` bytes of `in`, from its position on, named `what`. The
  // range must lie inside the file (its caller checked it against the
  // file's size): a file that shrinks meanwhile ends the run (see
  // input_file.h).
  ByteReader(FILE* in, uint64_t size, const char* what) : in_(in), size_(size), what_(what) {}
  // Everything from the position of `in` on, to the end of the stream.
  static ByteReader untilEnd(FILE* in);

  // The bytes left in the range.
  uint64_t size() const { return size_; }
  // True once a read of a stream's rest met the end of the stream.
  bool metEnd() const { return metEnd_; }

  // In order, from the front of the range.
  uint8_t u8() { return static_cast<uint8_t>(take(1, false)); }
  uint16_t u16le() { return static_cast<uint16_t>(take(2, false)); }
  uint16_t u16be() { return static_cast<uint16_t>(take(2, true)); }
  uint32_t u24le() { return take(3, false); }
  uint32_t u32le() { return take(4, false); }
  uint32_t u32be() { return take(4, true); }
  void skip(uint64_t count);
  // Reads up to `max` bytes of the range; returns how many were read.
  size_t read(uint8_t* buffer, size_t max);
  // Copies the rest of the range to `to`.
  void copyRest(FILE* to);
  // The next `length` bytes as a range of their own, named `what`; this
  // range goes on after them. A sub-range of a stream is read before this
  // range is read further.
  ByteReader next(uint64_t length, const char* what);

  // At an offset from the front, which does not move: bytes in memory only.
  const uint8_t* data() const { return data_; }
  // True when [offset, offset + length) lies inside the range.
  bool contains(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  uint8_t u8(uint64_t offset) const { return at(offset, 1)[0]; }
  uint16_t u16le(uint64_t offset) const;
  uint16_t u16be(uint64_t offset) const;
  uint32_t u32le(uint64_t offset) const;
  uint32_t u32be(uint64_t offset) const;
  // The sub-range [offset, offset + length); it can only shrink.
  ByteReader sub(uint64_t offset, uint64_t length) const;

 private:
  const uint8_t* at(uint64_t offset, uint64_t length) const;
  void need(uint64_t count) const;
  [[noreturn]] void outside(uint64_t offset, uint64_t length) const;
  size_t fetch(uint8_t* into, size_t width);
  uint32_t take(size_t width, bool bigEndian);

  const uint8_t* data_ = nullptr;  // bytes in memory, or null for a stream
  FILE* in_ = nullptr;
  uint64_t size_ = 0;
  const char* what_ = nullptr;
  bool untilEnd_ = false;  // a stream's rest: its end gives the end-of-file values
  bool metEnd_ = false;
};
