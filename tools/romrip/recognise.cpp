// Recognises ROM images of a supported release: the iNES signature, PRG
// banks inside the file, and their CRC-32 one of a release's.
#include <cstring>

#include <zlib.h>

#include "recognise/recogniser.h"
#include "releases.h"

namespace {

const Kind kNesRom = {"nes-rom", "a ROM image", "romrip"};

bool recogniseRom(const Probe& file, Claim& claim) {
  const ByteReader head = file.head();
  if (!head.contains(0, kHeaderSize) || std::memcmp(head.data(), "NES\x1A", 4) != 0 || head.u8(4) == 0) return false;
  uLong crc = crc32(0, Z_NULL, 0);
  const auto add = [&crc](const uint8_t* bytes, size_t n) { crc = crc32(crc, bytes, static_cast<uInt>(n)); };
  if (!file.readPieces(kHeaderSize, head.u8(4) * kPrgBankSize, add)) return false;
  for (const Release& release : kReleases) {
    if (crc == release.crc) {
      claim = claimInFolder(kNesRom, file, {file.name()});
      return true;
    }
  }
  return false;
}

}  // namespace

extern const Recogniser kNesRomRecogniser = {kNesRom, recogniseRom};
