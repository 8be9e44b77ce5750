// CRC-32 in its common form, one byte at a time through a 256-entry table.
#include "support/resource/crc32.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "support/core/platform.h"
#include "support/resource/resource_io.h"

namespace {

std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each round shifts out one bit and folds in the polynomial if it was 1: for n = 0x80, seven
    // plain shifts leave 1, and the eighth gives 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

const std::array<uint32_t, 256>& table() {
  // Built on the first call; threads that arrive meanwhile wait for it.
  static const std::array<uint32_t, 256> built = makeTable();
  return built;
}

}  // namespace

void Crc32::add(uint8_t byte) { reg_ = table()[(reg_ ^ byte) & 0xFF] ^ (reg_ >> 8); }

bool add_stream_bytes(Crc32& crc, FILE* stream, uint64_t count, std::string* copy) {
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t byte = read_byte(stream);
    // Tested after the read, because stdio sets the end flag only once a read has failed; that
    // byte reaches neither `crc` nor `copy`.
    if (std::feof(stream) || std::ferror(stream)) return false;
    crc.add(byte);
    if (copy) copy->push_back(static_cast<char>(byte));
  }
  return true;
}

void reserve_checked_copy(std::string& copy, uint64_t count, const char* image) {
  try {
    // Must precede the cast, which could truncate the count where size_t is 32 bits; reserve would
    // throw length_error, which the catch below does not take.
    if (count > copy.max_size()) throw std::bad_alloc();
    copy.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    resource::fail("Error: no memory to hold the %llu bytes of %s!", static_cast<unsigned long long>(count), image);
  }
}

FILE* open_checked_copy(const std::string& copy, const char* image) {
  FILE* stream = copy.empty() ? nullptr : platform::openMemory(copy.data(), copy.size());
  if (!stream) resource::fail("Error: no memory to hold the %zu bytes of %s: %s", copy.size(), image, std::strerror(errno));
  return stream;
}
