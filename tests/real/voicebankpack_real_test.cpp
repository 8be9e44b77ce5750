// voicebankpack with the real lame, oggenc and flac: both samples of a bank
// (a VOC file and a WAVE file) decode again to about their length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "wave.h"
#include "sandbox.h"
#include "support/byteview.h"

namespace {

// One second of a 440 Hz tone at 11025 Hz, 8-bit unsigned, in a VOC file.
std::string vocTone(uint32_t samples) {
  ByteWriter w;
  w.raw("Creative Voice File\x1a").u16le(26).u16le(0x010A).u16le(0x1129);
  w.u8(1).u24le(samples + 2).u8(0xA6).u8(0);
  for (uint32_t k = 0; k < samples; ++k) w.u8(static_cast<uint32_t>(128 + 100 * std::sin(2 * M_PI * 440 * k / 11025)));
  w.u8(0);
  return w;
}

// A 16-bit mono 22050 Hz WAVE file of a 660 Hz tone.
std::string waveTone(uint32_t samples) { return monoWave16(sineTone(660, 22050, samples, 9000)); }

class VoicebankpackRealEncoder : public testing::TestWithParam<RealEncoder> {};

TEST_P(VoicebankpackRealEncoder, SamplesDecode) {
  const RealEncoder kind = GetParam();
  const long frames[] = {11025, 4410};
  const std::string voc = vocTone(11025);
  harness::Sandbox box;
  box.write("voices.voc", ByteWriter().u32le(0).u32le(12).u32le(12 + static_cast<uint32_t>(voc.size())).raw(voc).raw(
                              waveTone(4410)));
  const harness::RunResult r = box.runWithRealEncoders("voicebankpack", {kind.mode, "voices.voc"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{kind.output, "voices.voc"}));

  const std::string out = box.read(kind.output);
  ASSERT_GE(out.size(), 12u);
  const ByteView view(reinterpret_cast<const uint8_t*>(out.data()), out.size());
  const uint32_t bounds[] = {view.u32le(4), view.u32le(8), static_cast<uint32_t>(out.size())};
  EXPECT_EQ(view.u32le(0), 0u);
  EXPECT_EQ(bounds[0], 12u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_LT(bounds[i], bounds[i + 1]);
    const long decoded = harness::decodedFrames(kind.decoder, out.substr(bounds[i], bounds[i + 1] - bounds[i]));
    EXPECT_NEAR(decoded, frames[i], kind.tolerance) << kind.mode << " sample " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, VoicebankpackRealEncoder, realEncoders("voices.mp3", "voices.ogg", "voices.fla"),
                         realEncoderName);

}  // namespace
