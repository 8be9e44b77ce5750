// Recognises crunched files by decrunching them: an unpacked length of at
// least one byte that the bits can produce, and a stream that is consistent
// and takes the bit words down to the start of the file.
#include <memory>
#include <new>

#include "decrunch.h"
#include "recognise/recogniser.h"

namespace {

const Kind kCrunched = {"crunched", "a crunched file", "uncrunch"};

// Larger files and unpacked lengths are taken for no crunched file.
constexpr uint64_t kMostPacked = 64 << 20;
constexpr uint64_t kMostUnpacked = 256 << 20;

bool recogniseCrunched(const Probe& file, Claim& claim) {
  if (file.size() < kTrailerSize + 4 || file.size() > kMostPacked) return false;
  std::vector<uint8_t> trailer;
  if (!file.read(file.size() - kTrailerSize, kTrailerSize, trailer)) return false;
  const uint64_t length = unpackedLength(ByteReader(trailer));
  // The bits must be able to produce the length, before the file is read whole.
  if (length == 0 || length > kMostUnpacked || !lengthFitsBits(file.size(), ByteReader(trailer))) return false;
  // Read whole, it must still give that length: decrunch fills as many bytes as it gives.
  std::vector<uint8_t> packed;
  if (!file.read(0, file.size(), packed) || unpackedLength(ByteReader(packed)) != length) return false;
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[length]);
  uint64_t unused = 0;
  if (!out || !decrunch(ByteReader(packed), out.get(), &unused) || unused != 0) return false;
  claim = claimInFolder(kCrunched, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kCrunchedRecogniser = {kCrunched, recogniseCrunched};
