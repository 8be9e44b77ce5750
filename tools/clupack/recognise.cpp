// Recognises speech clusters: the signature, then every entry's data inside
// the file and after the index.
#include "cluster.h"
#include "recognise/recogniser.h"

namespace {

const Kind kSpeechCluster = {"speech-cluster", "a speech cluster", "clupack"};

bool recogniseCluster(const Probe& file, Claim& claim) {
  const ByteReader head = file.head();
  if (!head.contains(0, 8) || head.u32be(4) != kClusterSignature) return false;
  const uint64_t count = head.u32le(0);
  const uint64_t indexEnd = 8 + 8 * count;
  std::vector<uint8_t> bytes;
  if (count == 0 || !file.read(8, 8 * count, bytes)) return false;
  const ByteReader index(bytes);
  bool sounds = false;
  for (uint64_t i = 0; i < count; ++i) {
    const ClusterEntry entry{index.u32le(8 * i), index.u32le(8 * i + 4)};
    if (entry.empty()) continue;
    // The first sample takes two bytes, each further one a delta byte.
    if (entry.offset < indexEnd || uint64_t{entry.offset} + entry.sampleCount + 1 > file.size()) return false;
    sounds = true;
  }
  if (!sounds) return false;
  claim = claimInFolder(kSpeechCluster, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kSpeechClusterRecogniser = {kSpeechCluster, recogniseCluster};
