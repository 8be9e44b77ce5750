// CRC-32 in its common form: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF and a final complement (the CRC of zlib and PNG).
#pragma once

#include <cstdint>
#include <cstdio>

class Crc32 {
 public:
  void add(uint8_t byte);
  uint32_t value() const { return ~reg_; }

 private:
  uint32_t reg_ = 0xFFFFFFFF;
};

// Feeds the next `count` bytes of the stream, read with read_byte, to `crc`.
// Returns false when the stream ended first (the reader has said so).
bool add_stream_bytes(Crc32& crc, FILE* stream, uint64_t count);
