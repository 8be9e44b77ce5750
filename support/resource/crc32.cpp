// CRC-32 in its common form, one byte at a time through a 256-entry table.
#include "support/resource/crc32.h"

#include <array>

#include "support/resource/resource_io.h"

namespace {

std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each step shifts out the low bit and folds in the polynomial if that bit was set. For n =
    // 128, seven plain shifts leave 1, and the eighth gives 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

const std::array<uint32_t, 256>& table() {
  static const std::array<uint32_t, 256> built = makeTable();
  return built;
}

}  // namespace

void Crc32::add(uint8_t byte) { reg_ = table()[(reg_ ^ byte) & 0xFF] ^ (reg_ >> 8); }

bool add_stream_bytes(Crc32& crc, FILE* stream, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t byte = read_byte(stream);
    // End of file shows only after a read has gone past it, so the test follows the read and keeps
    // that invalid byte out of the sum.
    if (std::feof(stream) || std::ferror(stream)) return false;
    crc.add(byte);
  }
  return true;
}
