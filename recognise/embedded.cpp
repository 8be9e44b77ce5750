// Embedded sounds, told by their signatures.
#include "recognise/embedded.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kVocHeaderSize = 26;
constexpr uint8_t kVocSoundData = 1;

}  // namespace

bool vocAt(const Probe& file, uint64_t offset) {
  // The signature, then a sound-data block: type, 24-bit length, rate, compression.
  std::vector<uint8_t> bytes;
  if (!file.read(offset, kVocHeaderSize + 6, bytes)) return false;
  return std::memcmp(bytes.data(), "Creative Voice File\x1a", 20) == 0 && bytes[kVocHeaderSize] == kVocSoundData &&
         bytes[kVocHeaderSize + 5] == 0;
}

bool waveAt(const Probe& file, uint64_t offset) {
  std::vector<uint8_t> bytes;
  return file.read(offset, 12, bytes) && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}
