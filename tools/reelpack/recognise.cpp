// Recognises animations "<name>.san": the animation size that the file
// holds, and a walk of all N frames, each an "FRME" chunk whose sub-chunks
// fill its size exactly and lie inside the file, with at least one frame
// object to compress. With "<name>.flu" beside it, large enough for the N
// frame positions, it is an animation with its index file.
#include "chunkio.h"
#include "recognise/recogniser.h"

namespace {

const Kind kAnimation = {"animation", "an animation", "reelpack"};
const Kind kIndexedAnimation = {"indexed-animation", "an animation with its index file", "reelpack"};

constexpr uint64_t kHeaderStart = 16;     // the header chunk's body, after tag, size A, tag and size H
constexpr uint64_t kIndexPositions = 804;  // the frame positions of the index file start here
// Where the rewritten animation goes, inside the animation's folder.
const char* const kOutputFolder = "packed";

bool recogniseAnimation(const Probe& file, Claim& claim, bool indexed);

bool recogniseWithoutIndex(const Probe& file, Claim& claim) { return recogniseAnimation(file, claim, false); }
bool recogniseWithIndex(const Probe& file, Claim& claim) { return recogniseAnimation(file, claim, true); }

// The chunks of one frame, from `at` to `end`; counts its frame objects.
bool walkFrame(const Probe& file, uint64_t at, uint64_t end, uint64_t& objects) {
  std::vector<uint8_t> bytes;
  while (at < end) {
    if (!file.read(at, 8, bytes)) return false;
    const ByteReader chunk(bytes);
    const uint64_t size = chunk.u32be(4);
    if (chunk.u32be(0) == reel::kFrme) return false;
    if (chunk.u32be(0) == reel::kFobj) ++objects;
    at += 8 + size + (size & 1);
  }
  return at == end;
}

bool recogniseAnimation(const Probe& file, Claim& claim, bool indexed) {
  const std::string& name = file.name();
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".san") != 0) return false;
  const ByteReader head = file.head();
  if (!head.contains(0, kHeaderStart + 6) || uint64_t{head.u32be(4)} + 8 != file.size()) return false;
  const uint64_t frames = head.u16le(kHeaderStart + 2);
  uint64_t at = kHeaderStart + head.u32be(12);
  if (frames == 0) return false;
  uint64_t objects = 0;
  std::vector<uint8_t> bytes;
  for (uint64_t f = 0; f < frames; ++f) {
    if (!file.read(at, 8, bytes) || ByteReader(bytes).u32be(0) != reel::kFrme) return false;
    const uint64_t end = at + 8 + ByteReader(bytes).u32be(4);
    if (end > file.size() || !walkFrame(file, at + 8, end, objects)) return false;
    at = end;
  }
  if (objects == 0) return false;
  const std::string base = name.substr(0, name.size() - 4);
  const Probe index(file.besides(base + ".flu"));
  if (indexed != index.ok() || (indexed && index.size() < kIndexPositions + 4 * frames)) return false;
  claim = claimInFolder(indexed ? kIndexedAnimation : kAnimation, file, {name, ".", kOutputFolder});
  if (indexed) claim.companions.push_back(base + ".flu");
  return true;
}

}  // namespace

extern const Recogniser kAnimationRecogniser = {kAnimation, recogniseWithoutIndex};
extern const Recogniser kIndexedAnimationRecogniser = {kIndexedAnimation, recogniseWithIndex};
