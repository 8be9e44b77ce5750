// The one supported image: the second track of the Loom USA CD, told by the
// CRC-32 of all its bytes.
#pragma once

#include <cstdint>

constexpr uint32_t kImageCrc = 0x29EED3C5;
// Every image ends after the global data (0x12000, 4007 bytes), which is
// always extracted.
constexpr uint64_t kLeastImageSize = 0x12000 + 0x0FA7;
// No CD track holds more than a CD does (under 900 MB even on the longest
// discs), so a larger file is not read through to be told apart.
constexpr uint64_t kLargestImageSize = uint64_t{1} << 30;
