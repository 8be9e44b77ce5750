// duetpack with the real lame and oggenc: a cluster of one speech sample is
// rebuilt, and the encoded sample found through its new index decodes to
// the sample's length and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bytes.h"
#include "sandbox.h"

namespace {

constexpr uint32_t kSamples = 11000;  // one second at 11025 Hz, near enough

// A square wave as repeat runs of 50 samples, with a short literal run first.
std::string packedSquareWave() {
  ByteWriter code;
  code.u16le(4).u16le(0).u16le(1000).u16le(2000).u16le(1000);
  for (uint32_t run = 0; run < (kSamples - 4) / 50; ++run) {
    code.u16le(static_cast<uint16_t>(-50)).u16le(run % 2 ? 0xE890 : 6000);  // -6000 and 6000
  }
  ByteWriter w;
  w.tag("RIFF").u32le(0).tag("WAVE").tag("fmt ").u32le(16).zeros(16);
  w.tag("data").u32le(2 * kSamples).raw(code);
  return w;
}

// Two rooms and one sample: a header of 24 bytes.
std::string oneSampleCluster() {
  const std::string sample = packedSquareWave();
  ByteWriter w;
  w.u32le(24).u32le(8).u32le(77).u32le(0).u32le(0).u32le(static_cast<uint32_t>(sample.size())).raw(sample);
  return w;
}

// Converts the cluster with the real encoder and decodes the one encoded
// sample found through the new index; `slack` is the number of frames of
// encoder delay and padding that the decoder may keep.
void expectSampleDecodes(const char* mode, const std::string& output, const char* decoder, long slack) {
  harness::Sandbox box;
  const std::string input = oneSampleCluster();
  box.write("SPEECH/SPEECH1.CLU", input);
  const harness::RunResult r = box.runWithRealEncoders("duetpack", {mode, "--speech-only", "--silent"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> expectedFiles = {output, "SPEECH/SPEECH1.CLU"};
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(box.fileNames(), expectedFiles);

  // H, the room table and its 0 are kept; the sample starts right after the index.
  const std::string out = box.read(output);
  ASSERT_GT(out.size(), 24u);
  EXPECT_EQ(out.substr(0, 24), input.substr(0, 16) + le32(24) + le32(static_cast<uint32_t>(out.size() - 24)));
  const std::string encoded = out.substr(24);
  EXPECT_NEAR(harness::decodedFrames(decoder, encoded), static_cast<long>(kSamples), slack);

  // The encoder read the samples in their byte order: the square wave keeps
  // its level of 6000 (read with the bytes swapped it would be near 28000).
  const std::vector<int16_t> decoded = harness::decodedSamples(decoder, encoded);
  ASSERT_GE(decoded.size(), 8000u);
  double energy = 0;
  for (size_t k = 2000; k < 8000; ++k) {
    const double v = decoded[k];
    energy += v * v;
  }
  const double rms = std::sqrt(energy / 6000);
  EXPECT_GT(rms, 4000);
  EXPECT_LT(rms, 8000);
}

TEST(DuetpackRealEncoder, Mp3SampleDecodes) { expectSampleDecodes("--mp3", "SPEECH/SPEECH1.CL3", "mp3", 2304); }

TEST(DuetpackRealEncoder, VorbisSampleDecodes) { expectSampleDecodes("--vorbis", "SPEECH/SPEECH1.CLV", "ogg", 0); }

}  // namespace
