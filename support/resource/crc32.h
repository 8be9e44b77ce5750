// CRC-32 in its common form: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF and a final complement (the CRC of zlib and PNG).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Crc32 {
 public:
  void add(uint8_t byte);
  uint32_t value() const { return ~reg_; }

 private:
  uint32_t reg_ = 0xFFFFFFFF;
};

// Feeds the next `count` bytes of the stream, read with read_byte, to `crc`,
// and appends each to `copy` when one is given. Returns false when the
// stream ended first (the reader has said so).
bool add_stream_bytes(Crc32& crc, FILE* stream, uint64_t count, std::string* copy = nullptr);

// An image is read once: its bytes are kept in memory as they are checked,
// and everything is cut from that copy, so that what is written is what was
// checked even if the file changes meanwhile. Room for `count` bytes of
// `image` is taken before the first is read; a run that cannot have it ends
// with a message that names the image.
void reserve_checked_copy(std::string& copy, uint64_t count, const char* image);
// A stream that reads the copy (which outlives it) from its first byte.
FILE* open_checked_copy(const std::string& copy, const char* image);
