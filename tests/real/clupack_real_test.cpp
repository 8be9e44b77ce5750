// clupack with the real lame, oggenc and flac: every stream of the output
// cluster decodes to the sound its entry holds, with and without --verify,
// and --verify stops at a stream that does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "sandbox.h"
#include "wave.h"

namespace {

// A sound in the cluster's delta code, and the 16-bit samples it decodes to:
// each code adds or subtracts m << s, chosen to follow the tone.
struct DeltaSound {
  std::string bytes;  // the first sample, then one code per further sample
  std::vector<int16_t> samples;
};

DeltaSound deltaCoded(const std::vector<int16_t>& tone) {
  DeltaSound sound;
  int value = tone[0];
  sound.bytes = le16(static_cast<uint16_t>(value));
  sound.samples.push_back(static_cast<int16_t>(value));
  for (size_t k = 1; k < tone.size(); ++k) {
    int bestCode = 0;
    int bestValue = value;
    for (int shift = 0; shift < 16; ++shift) {
      for (int m = 0; m < 8; ++m) {
        for (const int sign : {1, -1}) {
          const int next = value + sign * (m << shift);
          if (next >= -32768 && next <= 32767 && std::abs(next - tone[k]) < std::abs(bestValue - tone[k])) {
            bestValue = next;
            bestCode = shift << 4 | (sign < 0 ? 8 : 0) | m;
          }
        }
      }
    }
    value = bestValue;
    sound.bytes += static_cast<char>(bestCode);
    sound.samples.push_back(static_cast<int16_t>(value));
  }
  return sound;
}

// Three tones of 22050 Hz (and an empty entry between them), each with the
// sound it decodes to.
struct ToneCluster {
  std::string bytes;
  std::vector<PcmSound> sounds;  // of the non-empty entries, in order
};

ToneCluster toneCluster() {
  const DeltaSound tones[] = {deltaCoded(sineTone(440, 22050, 6615, 9000)), deltaCoded(sineTone(660, 22050, 4410, 6000)),
                              deltaCoded(sineTone(990, 22050, 3300, 12000))};
  ToneCluster cluster;
  ByteWriter w;
  w.u32le(4).u32be(0xFFF0FFF0);
  std::string data;
  for (int i = 0; i < 4; ++i) {
    if (i == 1) {
      w.u32le(0).u32le(0);
      continue;
    }
    const DeltaSound& tone = tones[i == 0 ? 0 : i - 1];
    w.u32le(8 + 8 * 4 + static_cast<uint32_t>(data.size())).u32le(static_cast<uint32_t>(tone.samples.size()));
    data += tone.bytes;
    cluster.sounds.push_back(harness::waveSound(monoWave16(tone.samples)));
  }
  cluster.bytes = w.raw(data);
  return cluster;
}

class ClupackRealEncoder : public testing::TestWithParam<RealRun> {};

TEST_P(ClupackRealEncoder, StreamsDecodeToTheirSounds) {
  const RealRun run = GetParam();
  const ToneCluster input = toneCluster();
  harness::Sandbox box;
  box.write("voice.clu", input.bytes);
  const harness::RunResult r = box.runWithRealEncoders("clupack", run.args({"--silent"}, {"voice.clu"}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{run.encoder.output, "voice.clu"}));

  const std::string out = box.read(run.encoder.output);
  ASSERT_GE(out.size(), 60u);
  uint32_t expectedOffset = 60;
  for (int i = 0, sound = 0; i < 4; ++i) {
    const uint32_t offset = le32At(out, 12 + 12 * i);
    const uint32_t length = le32At(out, 20 + 12 * i);
    if (i == 1) {
      EXPECT_EQ(offset, 0u);
      continue;
    }
    EXPECT_EQ(offset, expectedOffset);
    ASSERT_LE(uint64_t{offset} + length, out.size());
    EXPECT_EQ(harness::mismatch(run.encoder.codec, input.sounds[sound++], out.substr(offset, length)), "")
        << "entry " << i;
    expectedOffset += length;
  }
  EXPECT_EQ(expectedOffset, out.size());
}

INSTANTIATE_TEST_SUITE_P(Encoders, ClupackRealEncoder,
                         testing::ValuesIn(realRuns(threeEncoders("voice.cl3", "voice.clg", "voice.clf"))), realRunName);

// An encoder that reads the third sound's bytes swapped writes a well-formed
// stream of the wrong sound: --verify ends the run there, with or without
// jobs; the cluster of an earlier run stays as it was, and no temporary file
// of any job slot is left.
TEST(ClupackVerify, StopsAtAStreamThatDiffersFromItsSound) {
  for (const char* jobs : {"1", "4"}) {
    harness::Sandbox box;
    box.write("voice.clu", toneCluster().bytes);
    box.write("voice.clf", "an earlier cluster");
    box.setEnv("CORRUPT", "swap");
    box.setEnv("CORRUPT_SIZE", std::to_string(44 + 2 * 3300));  // the WAVE file of entry 3
    const harness::RunResult r =
        box.runWithCorruptingEncoders("clupack", {"--flac", "--jobs", jobs, "--verify", "--silent", "voice.clu"});
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, "") << jobs;
    EXPECT_EQ(r.err, "Verification failed for sound 3: sample 1 differs from the source\n") << jobs;
    EXPECT_EQ(box.read("voice.clf"), "an earlier cluster") << jobs;
    EXPECT_EQ(box.read("voice.clu"), toneCluster().bytes) << jobs;
    EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"voice.clf", "voice.clu"})) << jobs;  // no temporary file
  }
}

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
    data += deltaCoded(sineTone(300 + 50 * i, 22050, samples, 8000)).bytes;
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
