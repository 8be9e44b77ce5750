// A small byte writer for building fixtures: integers of explicit byte
// order, four-character tags and raw runs, patched in place where needed.
#pragma once

#include <cstdint>
#include <string>

class ByteWriter {
 public:
  ByteWriter& u8(uint32_t v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  ByteWriter& u16le(uint32_t v) { return u8(v).u8(v >> 8); }
  ByteWriter& u16be(uint32_t v) { return u8(v >> 8).u8(v); }
  ByteWriter& u24le(uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16); }
  ByteWriter& u32le(uint32_t v) { return u16le(v).u16le(v >> 16); }
  ByteWriter& u32be(uint32_t v) { return u16be(v >> 16).u16be(v); }
  ByteWriter& tag(const char (&four)[5]) { return raw(std::string(four, 4)); }
  ByteWriter& raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  ByteWriter& zeros(size_t n) { return fill(n, 0); }
  ByteWriter& fill(size_t n, uint8_t value) {
    bytes_.append(n, static_cast<char>(value));
    return *this;
  }

  void patch32le(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void patch32be(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }

  size_t size() const { return bytes_.size(); }
  const std::string& str() const { return bytes_; }
  operator const std::string&() const { return bytes_; }

 private:
  std::string bytes_;
};

// Little- and big-endian integers as strings, for building expected bytes inline.
inline std::string le32(uint32_t v) { return ByteWriter().u32le(v).str(); }
inline std::string be32(uint32_t v) { return ByteWriter().u32be(v).str(); }
inline std::string le16(uint32_t v) { return ByteWriter().u16le(v).str(); }
inline std::string be16(uint32_t v) { return ByteWriter().u16be(v).str(); }

// And read back from a tool's output; a read past the end throws, which the
// test reports as its failure.
inline uint32_t le32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t k = 4; k-- > 0;) v = v << 8 | static_cast<uint8_t>(s.at(at + k));
  return v;
}
inline uint32_t be32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(s.at(at + k));
  return v;
}
