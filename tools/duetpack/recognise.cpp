// Recognises the game folder of the two-CD sword game by its speech
// clusters SPEECH/SPEECH1.CLU and SPEECH/SPEECH2.CLU: the header, the room
// table and the word after it, and every present sample inside the file
// with its "data" tag and an unpacked length of at least one sample.
#include <cstring>

#include "recognise/recogniser.h"
#include "support/core/pathname.h"

namespace {

const Kind kTwoCdGame = {"two-cd-game", "the game folder of the two-CD sword game", "duetpack"};

// The "data" tag starts at one of the positions 0 .. 99 of a sample.
constexpr uint64_t kTagPositions = 100;

bool sampleHolds(const Probe& file, uint64_t position, uint64_t size) {
  std::vector<uint8_t> bytes;
  const uint64_t head = size < kTagPositions + 8 ? size : kTagPositions + 8;
  if (!file.read(position, head, bytes)) return false;
  const ByteReader view(bytes);
  for (uint64_t at = 0; at < kTagPositions && view.contains(at, 8); ++at) {
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) return view.u32le(at + 4) >= 2;
  }
  return false;
}

bool isSpeechClusterName(const Probe& file) {
  return (file.name() == "SPEECH1.CLU" || file.name() == "SPEECH2.CLU") && namePart(file.folder()) == "SPEECH";
}

bool recogniseGame(const Probe& file, Claim& claim) {
  if (!isSpeechClusterName(file)) return false;
  const ByteReader head = file.head();
  if (!head.contains(0, 8)) return false;
  const uint64_t headerSize = head.u32le(0);
  const uint64_t roomWords = head.u32le(4);
  if (headerSize % 4 != 0 || headerSize < 8 || headerSize > file.size() || roomWords % 4 != 0) return false;
  const uint64_t rooms = roomWords / 4;
  if (rooms + 2 > headerSize / 4) return false;
  const uint64_t samples = (headerSize / 4 - rooms) / 2 - 1;
  std::vector<uint8_t> bytes;
  if (samples == 0 || !file.read(0, headerSize, bytes)) return false;
  const ByteReader header(bytes);
  if (header.u32le(4 + 4 * rooms) != 0) return false;
  bool present = false;
  for (uint64_t j = 0; j < samples; ++j) {
    const uint64_t offset = header.u32le(8 + 4 * rooms + 8 * j);
    const uint64_t size = header.u32le(12 + 4 * rooms + 8 * j);
    if (offset == 0 && size == 0) continue;
    if (headerSize + offset + size > file.size() || !sampleHolds(file, headerSize + offset, size)) return false;
    present = true;
  }
  if (!present) return false;
  const std::string game = directoryPart(file.folder());
  claim.path = game;
  claim.folder = game;
  claim.args = {};
  return true;
}

}  // namespace

extern const Recogniser kTwoCdGameRecogniser = {kTwoCdGame, recogniseGame};
