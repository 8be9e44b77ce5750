// Recognises the supported CD track image by the CRC-32 of all its bytes,
// read only when the file is long enough to hold what is extracted and no
// longer than a CD can hold.
#include <zlib.h>

#include "recognise/recogniser.h"
#include "track.h"

namespace {

const Kind kCdTrack = {"cd-track", "a CD track image", "discrip"};

bool recogniseTrack(const Probe& file, Claim& claim) {
  if (file.size() < kLeastImageSize || file.size() > kLargestImageSize) return false;
  uLong crc = crc32(0, Z_NULL, 0);
  if (!file.readPieces(0, file.size(), [&crc](const uint8_t* bytes, size_t n) { crc = crc32(crc, bytes, static_cast<uInt>(n)); })) return false;
  if (crc != kImageCrc) return false;
  claim = claimInFolder(kCdTrack, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kCdTrackRecogniser = {kCdTrack, recogniseTrack};
