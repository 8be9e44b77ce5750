// The reading of PCM sounds and their comparison, on a WAVE file of fuzzed
// bytes as a decoder would write it, compared with a source of 0.05 s of
// 16-bit mono at 11025 Hz by each codec's rules. The first byte gives the
// layout in which the rest is read again as raw samples.
#include <cmath>

#include "harness.h"
#include "support/sound/pcm.h"
#include "support/sound/sound_compare.h"

namespace {

PcmSound source() {
  PcmSound s;
  s.rate = 11025;
  s.channels = 1;
  s.bits = 16;
  for (int k = 0; k < 551; ++k) s.samples.push_back(static_cast<int32_t>(9000 * std::sin(k / 4.0)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const PcmSound original = source();
  const ByteReader bytes(data + 1, size - 1);
  PcmSound decoded;
  if (readWavePcm(bytes, decoded).empty()) {
    for (const Codec codec : {Codec::Mp3, Codec::Vorbis, Codec::Flac}) compareSound(codec, original, decoded);
  }
  const PcmFormat format = {8 * (1 + data[0] % 4), (data[0] & 4) != 0, (data[0] & 8) != 0, 1 + (data[0] >> 4) % 4, 8000};
  PcmSound raw;
  if (readRawPcm(bytes, format, raw).empty() && raw.frames() > 0) {
    compareSound(Codec::Mp3, original, raw);
  }
  return 0;
}
