// The 44-byte header of the RIFF WAVE files that the tools hand to an encoder.
#include "support/encoder/wave_header.h"

#include <array>
#include <cstring>

namespace {

// Builds the header in a fixed array, appending tags and little-endian numbers at a running
// position, then writes it in one call. Nothing checks the position, so the fields appended must
// add up to exactly 44 bytes.
class HeaderBytes {
 public:
  void tag(const char* four) {
    std::memcpy(bytes_.data() + at_, four, 4);
    at_ += 4;
  }
  void u16(uint32_t value) { put(value, 2); }
  void u32(uint32_t value) { put(value, 4); }
  const std::array<uint8_t, kWaveHeaderSize>& bytes() const { return bytes_; }

 private:
  void put(uint32_t value, int width) {
    // Shifting puts the lowest byte first on any host: 44100 (0xAC44) as u32 becomes 44 AC 00 00.
    for (int i = 0; i < width; ++i) bytes_[at_++] = static_cast<uint8_t>(value >> (8 * i));
  }

  std::array<uint8_t, kWaveHeaderSize> bytes_{};
  size_t at_ = 0;
};

}  // namespace

bool writeWaveHeader(FILE* out, const WaveLayout& layout, uint32_t dataSize) {
  const uint32_t blockAlign = uint32_t{layout.channels} * (layout.bits / 8u);
  HeaderBytes h;
  h.tag("RIFF");
  // The RIFF size excludes its own tag and size field: 44 - 8 = 36.
  h.u32(dataSize + 36);
  h.tag("WAVE");
  h.tag("fmt ");
  h.u32(16);
  h.u16(1);  // PCM
  h.u16(layout.channels);
  h.u32(layout.rate);
  h.u32(layout.rate * blockAlign);  // bytes per second
  h.u16(blockAlign);
  h.u16(layout.bits);
  h.tag("data");
  h.u32(dataSize);
  return std::fwrite(h.bytes().data(), 1, h.bytes().size(), out) == h.bytes().size();
}
