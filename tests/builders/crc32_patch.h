// CRC-32 in its common form (reflected polynomial 0xEDB88320, initial value
// and final complement 0xFFFFFFFF), and the reverse computation that gives a
// buffer a chosen CRC-32 by setting four of its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace crc32_patch {

inline const std::array<uint32_t, 256>& table() {
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> built{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      built[n] = c;
    }
    return built;
  }();
  return t;
}

// The register after the bytes [from, to), starting from `reg`.
inline uint32_t forward(uint32_t reg, const std::string& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    reg = table()[(reg ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (reg >> 8);
  }
  return reg;
}

// The register before byte x, given the register after it. Every table entry
// has its own top byte, so the top byte of the register names the entry.
inline uint32_t backward(uint32_t reg, uint8_t x) {
  for (uint32_t index = 0; index < 256; ++index) {
    if ((table()[index] >> 24) == (reg >> 24)) return ((reg ^ table()[index]) << 8) | (index ^ x);
  }
  return 0;  // not reached
}

}  // namespace crc32_patch

inline uint32_t crc32Of(const std::string& bytes) {
  return ~crc32_patch::forward(0xFFFFFFFF, bytes, 0, bytes.size());
}

// Sets bytes [at, at + 4) so that the CRC-32 of bytes [from, to) becomes
// `wanted` (from <= at, at + 4 <= to). Four bytes fed to the register act as
// the register XOR-ed with them followed by four zero bytes, so running the
// register back from the wanted end over the tail and four zero bytes gives
// the four bytes as the difference to the register before them.
inline void forceCrc32(std::string& bytes, size_t from, size_t to, size_t at, uint32_t wanted) {
  const uint32_t before = crc32_patch::forward(0xFFFFFFFF, bytes, from, at);
  uint32_t reg = ~wanted;
  for (size_t i = to; i > at + 4; --i) reg = crc32_patch::backward(reg, static_cast<uint8_t>(bytes[i - 1]));
  for (int i = 0; i < 4; ++i) reg = crc32_patch::backward(reg, 0);
  const uint32_t patch = reg ^ before;
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((patch >> (8 * i)) & 0xFF);
}

inline void forceCrc32(std::string& bytes, size_t at, uint32_t wanted) {
  forceCrc32(bytes, 0, bytes.size(), at, wanted);
}
