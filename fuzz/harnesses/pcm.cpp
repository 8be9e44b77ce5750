// The reading of PCM sounds and their comparison, on a WAVE file of fuzzed
// bytes as a decoder would write it, compared with a source of 0.05 s of
// 16-bit mono at 11025 Hz by each codec's rules; the same file read as a
// stream, in pieces whose size the first byte gives, must read as it does
// whole. The first byte also gives the layout in which the rest is read
// again as raw samples.
#include <algorithm>
#include <cmath>

#include "gathered_sound.h"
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
  const std::string bad = readWavePcm(bytes, decoded);
  if (bad.empty()) {
    for (const Codec codec : {Codec::Mp3, Codec::Vorbis, Codec::Flac}) compareSound(codec, original, decoded);
  }
  GatheredSound gathered;
  WaveStream stream(gathered);
  const size_t piece = data[0] < 128 ? size_t{1} + data[0] : size;
  for (size_t at = 0; at < bytes.size(); at += piece) stream.take(bytes.data() + at, std::min(piece, bytes.size() - at));
  if (stream.finish() != bad || (bad.empty() && gathered.sound.samples != decoded.samples)) {
    fuzzing::harnessFailure("a WAVE file read in pieces reads otherwise than whole");
  }
  const PcmFormat format = {8 * (1 + data[0] % 4), (data[0] & 4) != 0, (data[0] & 8) != 0, 1 + (data[0] >> 4) % 4, 8000};
  PcmSound raw;
  if (readRawPcm(bytes, format, raw).empty() && raw.frames() > 0) {
    compareSound(Codec::Mp3, original, raw);
  }
  return 0;
}
