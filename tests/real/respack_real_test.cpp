// respack with the real lame, oggenc and flac, on WAVE records that sox made:
// every encoded record of out.res decodes to its source, with and without
// --verify, and --verify stops at a record that does not.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "sandbox.h"

namespace {

// Record 0: a mono 22050 Hz WAVE file; 1: XMIDI, copied; 2: a stereo 44100 Hz WAVE file.
std::vector<std::string> toneRecords() {
  return {harness::soxMade({"-n", "-r", "22050", "-c", "1", "-b", "16", "a.wav", "synth", "0.3", "sine", "440"}, "a.wav"),
          ByteWriter().tag("FORM").u32be(4).tag("XMID").str(),
          harness::soxMade({"-n", "-r", "44100", "-c", "2", "-b", "16", "b.wav", "synth", "0.25", "sine", "660", "sine",
                            "990", "vol", "0.7"},
                           "b.wav")};
}

std::string resourceFile(const std::vector<std::string>& records) {
  ByteWriter w;
  std::vector<uint32_t> offsets;
  for (const std::string& record : records) offsets.push_back(static_cast<uint32_t>(w.size())), w.raw(record);
  const uint32_t table = static_cast<uint32_t>(w.size());
  for (size_t i = 0; i < records.size(); ++i) w.u32le(offsets[i]).u32le(static_cast<uint32_t>(records[i].size()));
  return w.u32le(table).u32le(static_cast<uint32_t>(records.size()));
}

class RespackRealEncoder : public testing::TestWithParam<RealRun> {};

TEST_P(RespackRealEncoder, RecordsDecodeToTheirSources) {
  const RealRun run = GetParam();
  const std::vector<std::string> records = toneRecords();
  harness::Sandbox box;
  box.write("sounds.res", resourceFile(records));
  const harness::RunResult r = box.runWithRealEncoders("respack", run.args({"--silent"}, {"sounds.res"}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // The table of out.res, just before its trailer of 3 records.
  const std::string out = box.read("out.res");
  ASSERT_GE(out.size(), 32u);
  const uint32_t table = le32At(out, out.size() - 8);
  ASSERT_EQ(uint64_t{table} + 32, out.size());
  EXPECT_EQ(le32At(out, out.size() - 4), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t offset = le32At(out, table + 8 * i);
    const uint32_t size = le32At(out, table + 8 * i + 4);
    ASSERT_LE(uint64_t{offset} + size, table);
    const std::string stored = out.substr(offset, size);
    if (i == 1) {
      EXPECT_EQ(stored, records[1]);
    } else {
      EXPECT_EQ(harness::mismatch(run.encoder.codec, harness::waveSound(records[i]), stored), "") << "record " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, RespackRealEncoder,
                         testing::ValuesIn(realRuns(threeEncoders("out.res", "out.res", "out.res"))), realRunName);

// An encoder that reads the last record's samples byte-swapped writes a
// well-formed stream of noise: --verify ends the run there, after the
// records before it were stored, with or without jobs, and the out.res of
// an earlier run stays as it was.
TEST(RespackVerify, StopsAtARecordThatDiffersFromItsSource) {
  const std::vector<std::string> records = toneRecords();
  std::string outputs[2];
  for (int k = 0; k < 2; ++k) {
    harness::Sandbox box;
    box.write("sounds.res", resourceFile(records));
    box.write("out.res", "an earlier resource file");
    box.setEnv("CORRUPT", "swap");
    box.setEnv("CORRUPT_SIZE", std::to_string(records[2].size()));
    const harness::RunResult r = box.runWithCorruptingEncoders(
        "respack", {"--vorbis", "--verify", "--jobs", k == 0 ? "1" : "4", "--silent", "sounds.res"});
    EXPECT_EQ(r.status, 1);
    const std::regex failed("Verification failed for sound 2: (level [0-9.]+ times|correlation -?[0-9.]+ with) the source\n");
    EXPECT_TRUE(std::regex_match(r.err, failed)) << r.err;
    EXPECT_EQ(box.read("out.res"), "an earlier resource file");
    outputs[k] = r.out;
  }
  // The listing, records 0 and 1 stored, and the label of record 2.
  EXPECT_TRUE(std::regex_match(outputs[0], std::regex("filesize: [0-9]+\ntabel offset: [0-9]+\nnumber of records: 3\n"
                                                      "(record: .*\n){3}"
                                                      "Wave file: Offset: 0, Size: [0-9]+\n"
                                                      "XMIDI file: Offset: [0-9]+, Size: 12\n"
                                                      "Wave file: ")))
      << outputs[0];
  EXPECT_EQ(outputs[1], outputs[0]);
}

}  // namespace
