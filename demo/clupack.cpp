// A speech cluster of three sounds (one empty entry) for the clupack demo.
#include <cmath>

#include "bytes.h"
#include "samples.h"

namespace {

// Delta codes that follow a sine tone of `hz` at 22050 Hz, one second long.
std::string toneDeltas(double hz, uint32_t samples) {
  std::string codes;
  int previous = 0;
  for (uint32_t k = 1; k < samples; ++k) {
    const int target = static_cast<int>(9000 * std::sin(2 * M_PI * hz * k / 22050));
    int diff = target - previous;
    const bool negative = diff < 0;
    diff = negative ? -diff : diff;
    int shift = 0;
    while ((diff >> shift) > 7) ++shift;
    const int magnitude = diff >> shift;
    codes += static_cast<char>(shift << 4 | (negative ? 8 : 0) | magnitude);
    previous += negative ? -(magnitude << shift) : magnitude << shift;
  }
  return codes;
}

void makeCluster(const std::string& dir) {
  const std::string a = toneDeltas(440, 22050);
  const std::string b = toneDeltas(660, 11025);
  ByteWriter w;
  w.u32le(3).u32be(0xFFF0FFF0);
  const uint32_t first = 8 + 3 * 8;
  w.u32le(first).u32le(22050).u32le(0).u32le(0).u32le(first + 2 + static_cast<uint32_t>(a.size())).u32le(11025);
  w.u16le(0).raw(a).u16le(0).raw(b);
  writeSample(dir, "speech.clu", w);
}

const SampleRegistrar registrar("clupack", makeCluster);

}  // namespace
