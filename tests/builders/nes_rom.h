// NES ROM images (iNES layout) and the resources in them.
#pragma once

#include <cstdint>
#include <string>

#include "crc32_patch.h"

constexpr size_t kNesHeaderSize = 16;
constexpr size_t kPrgBank = 16384;

// The 16-byte header ("NES\x1A", the PRG bank count) and the PRG data
// (`banks` banks, the pieces at their offsets), with the PRG data's first
// four bytes set so that its CRC-32 is `crc`. Image offsets of resources
// count from the end of the header, as in the PRG data.
inline std::string nesRom(uint8_t banks, std::string prg, uint32_t crc) {
  prg.resize(banks * kPrgBank);
  std::string header("NES\x1A", 4);
  header += static_cast<char>(banks);
  header.resize(kNesHeaderSize, '\0');
  std::string rom = header + prg;
  forceCrc32(rom, kNesHeaderSize, rom.size(), kNesHeaderSize, crc);
  return rom;
}

// A tile graphics resource of exactly `length` bytes: a tile count, then
// literal runs (control 0x80 | k, k bytes) of 127 bytes and a last shorter
// one, with the count chosen so that the last run reaches the tiles' end.
inline std::string graphicsOfLength(uint16_t length) {
  std::string runs;
  uint32_t budget = length - 1u;
  uint32_t covered = 0;
  uint32_t last = 0;
  while (budget > 0) {
    last = budget > 128 ? 127 : budget - 1;
    if (budget > 128 && budget - 128 < 2) last = 125;  // leave room for a last run
    runs += static_cast<char>(0x80 | last);
    for (uint32_t i = 0; i < last; ++i) runs += static_cast<char>((covered + i) * 7 + 3);
    covered += last;
    budget -= last + 1;
  }
  const uint32_t tiles = (covered - last) / 16 + 1;  // more than before the last run, no more than all
  return static_cast<char>(tiles) + runs;
}
