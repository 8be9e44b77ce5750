// The checked reader of a byte range of a stream: a chunk body, a record,
// any structure whose length is known before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads the `size` bytes from the stream's position on, in order. A read or
// skip that would reach past the range ends the run, naming the structure
// being read; the range only shrinks as it is read, and sub() takes the next
// bytes as a range of their own. The range must lie inside the file (its
// caller checked it against the file's size): a file that shrinks meanwhile
// ends the run (see input_file.h).
class ByteReader {
 public:
  ByteReader(FILE* in, uint64_t size, const char* what) : in_(in), left_(size), what_(what) {}

  uint64_t left() const { return left_; }
  uint8_t u8() { return static_cast<uint8_t>(take(1, false)); }
  uint16_t u16le() { return static_cast<uint16_t>(take(2, false)); }
  uint16_t u16be() { return static_cast<uint16_t>(take(2, true)); }
  uint32_t u32le() { return take(4, false); }
  uint32_t u32be() { return take(4, true); }
  void skip(uint64_t count);
  // Reads up to `max` bytes of the range; returns how many were read.
  size_t read(uint8_t* buffer, size_t max);
  // Copies the rest of the range to `to`.
  void copyRest(FILE* to);
  // The next `length` bytes as a range of their own, named `what`, to be
  // read before this range is read further: it goes on after them.
  ByteReader sub(uint64_t length, const char* what);

 private:
  void need(uint64_t count) const;
  uint32_t take(size_t width, bool bigEndian);

  FILE* in_;
  uint64_t left_;
  const char* what_;
};
