// The releases of the ROM image that are known, by the CRC-32 of the PRG
// data (the 16 KiB banks counted in byte 4 of the 16-byte iNES header,
// right after it).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kHeaderSize = 16;
constexpr uint64_t kPrgBankSize = 16384;

// The releases by the CRC-32 of their PRG data, in version_index order.
struct Release {
  uint32_t crc;
  const char* name;
};
inline constexpr Release kReleases[] = {
    {0x0D9F5BD1, "USA"},
    {0xF59CFC3D, "Europe"},
    {0x3F2BDA65, "Sweden"},
    {0xF4B70BFE, "France"},
};
constexpr uint32_t kJapaneseCrc = 0x3DA2085E;
