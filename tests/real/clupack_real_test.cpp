// clupack with the real lame, oggenc and flac: every stream of the output
// cluster decodes to about the number of samples of its sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "sandbox.h"

namespace {

// A triangle wave of `samples` samples: runs of +448 and -448 delta codes.
std::string triangleDeltas(uint32_t samples) {
  std::string deltas;
  for (uint32_t k = 1; k < samples; ++k) deltas += (k / 50) % 2 ? '\x6F' : '\x67';
  return deltas;
}

std::string twoSoundCluster(uint32_t first, uint32_t second) {
  const std::string a = triangleDeltas(first);
  const std::string b = triangleDeltas(second);
  ByteWriter w;
  w.u32le(2).u32be(0xFFF0FFF0);
  w.u32le(24).u32le(first).u32le(24 + 2 + static_cast<uint32_t>(a.size())).u32le(second);
  w.u16le(0x8000).raw(a).u16le(0x8000).raw(b);
  return w;
}

class ClupackRealEncoder : public testing::TestWithParam<RealEncoder> {};

TEST_P(ClupackRealEncoder, StreamsDecode) {
  const RealEncoder kind = GetParam();
  const uint32_t counts[] = {11025, 4410};
  harness::Sandbox box;
  box.write("voice.clu", twoSoundCluster(counts[0], counts[1]));
  const harness::RunResult r = box.runWithRealEncoders("clupack", {kind.mode, "voice.clu"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{kind.output, "voice.clu"}));

  const std::string out = box.read(kind.output);
  ASSERT_GE(out.size(), 36u);
  EXPECT_EQ(le32At(out, 0), 2u);
  uint32_t expectedOffset = 36;
  for (int i = 0; i < 2; ++i) {
    const uint32_t offset = le32At(out, 12 + 12 * i);
    const uint32_t samples = le32At(out, 16 + 12 * i);
    const uint32_t length = le32At(out, 20 + 12 * i);
    EXPECT_EQ(offset, expectedOffset);
    EXPECT_EQ(samples, counts[i]);
    ASSERT_LE(uint64_t{offset} + length, out.size());
    const long frames = harness::decodedFrames(kind.decoder, out.substr(offset, length));
    EXPECT_NEAR(frames, static_cast<long>(counts[i]), kind.tolerance) << kind.mode << " stream " << i;
    expectedOffset += length;
  }
  EXPECT_EQ(expectedOffset, out.size());
}

INSTANTIATE_TEST_SUITE_P(Encoders, ClupackRealEncoder, realEncoders("voice.cl3", "voice.clg", "voice.clf"),
                         realEncoderName);

// flac is deterministic: a run of four encoders at once writes the cluster
// that a run of one writes.
TEST(ClupackRealFlac, JobsWriteTheSameCluster) {
  ByteWriter w;
  const uint32_t count = 12;
  w.u32le(count).u32be(0xFFF0FFF0);
  std::string data;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t samples = 1000 + 700 * i;
    w.u32le(8 + 8 * count + static_cast<uint32_t>(data.size())).u32le(samples);
    data += ByteWriter().u16le(0x8000 + 64 * i).raw(triangleDeltas(samples)).str();
  }
  const std::string input = w.raw(data).str();
  std::string outputs[2];
  const char* const jobs[2] = {"1", "4"};
  for (int k = 0; k < 2; ++k) {
    harness::Sandbox box;
    box.write("voice.clu", input);
    const harness::RunResult r = box.runWithRealEncoders("clupack", {"--flac", "--jobs", jobs[k], "voice.clu"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"voice.clf", "voice.clu"}));
    outputs[k] = box.read("voice.clf");
  }
  EXPECT_GT(outputs[0].size(), 12 + 12 * count);
  EXPECT_EQ(outputs[1], outputs[0]);
}

}  // namespace
