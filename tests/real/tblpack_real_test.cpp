// tblpack with the real lame, oggenc and flac: every encoded sound entry of
// queen.1c decodes to the 8-bit unsigned samples of its entry, with and
// without --verify, and --verify stops at a sound that does not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "bytes.h"
#include "lookalike_sounds.h"
#include "real_encoders.h"
#include "sandbox.h"

namespace {

constexpr uint32_t kDirectoryOffset = 1062968;  // of the edition whose data file has 1915913 bytes
constexpr uint32_t kDataFileSize = 1915913;

// 8-bit unsigned samples of a tone at 11025 Hz.
std::string samples(double hz, uint32_t count) {
  std::string bytes;
  for (uint32_t k = 0; k < count; ++k) bytes += static_cast<char>(std::lround(128 + 90 * std::sin(2 * M_PI * hz * k / 11025)));
  return bytes;
}

struct Entry {
  std::string name;
  std::string data;
};

// Entries named .SB are sounds (a 110-byte header, then the samples), the
// first two beginning like MPEG frames and like a WAVE file; entry 3 is copied.
const std::vector<Entry> kEntries = {
    {"FRAMES.SB", std::string(110, 'h') + lookalike::lookalikes(8)[0].sound},
    {"HEADER.SB", std::string(110, 'h') + lookalike::lookalikes(8)[4].sound},
    {"VOICE1.SB", std::string(110, 'h') + samples(440, 3300)},
    {"DATA.BIN", "copied as it is"},
    {"VOICE2.SB", std::string(110, 'h') + samples(660, 2205)}};
constexpr size_t kCopied = 3;

std::string processingLines() {
  std::string lines;
  for (const Entry& e : kEntries) lines += "Processing entry: " + e.name + "\n";
  return lines;
}

void writeGame(harness::Sandbox& box) {
  ByteWriter tbl;
  tbl.tag("QTBL").u32be(1).zeros(kDirectoryOffset - 8).u16be(static_cast<uint32_t>(kEntries.size()));
  std::string data;
  for (const Entry& e : kEntries) {
    tbl.raw(e.name + std::string(12 - e.name.size(), '\0')).u8(7).u32be(static_cast<uint32_t>(data.size()));
    tbl.u32be(static_cast<uint32_t>(e.data.size()));
    data += e.data;
  }
  box.write("queen.tbl", tbl);
  box.write("queen.1", data);
  std::filesystem::resize_file(box.path("queen.1"), kDataFileSize);
}

// The samples of a sound entry as every encoder reads them: at 11025 Hz.
PcmSound soundOf(const Entry& entry) { return harness::rawSound(entry.data.substr(110), {8, false, true, 1, 11025}); }

const std::vector<RealEncoder> kEncoders = {{"--mp3", "queen.1c", Codec::Mp3, "mp3"},
                                            {"--ogg", "queen.1c", Codec::Vorbis, "ogg"},
                                            {"--flac", "queen.1c", Codec::Flac, "flac"}};

// Each encoder's own word for quiet.
std::string quietWord(Codec codec) { return codec == Codec::Vorbis ? "--quiet" : "--silent"; }

class TblpackRealEncoder : public testing::TestWithParam<RealRun> {};

TEST_P(TblpackRealEncoder, SoundEntriesDecodeToTheirSamples) {
  const RealRun run = GetParam();
  harness::Sandbox box;
  writeGame(box);
  std::vector<std::string> args = {run.encoder.mode};
  for (const std::string& option : run.options()) args.push_back(option);
  args.insert(args.end(), {quietWord(run.encoder.codec), "queen.1"});
  const harness::RunResult r = box.runWithRealEncoders("tblpack", args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, processingLines());
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"queen.1", "queen.1c", "queen.tbl"}));

  const std::string out = box.read("queen.1c");
  const uint32_t header = 15 + 21 * static_cast<uint32_t>(kEntries.size());
  ASSERT_GE(out.size(), header);
  uint32_t expected = header;
  for (size_t k = 0; k < kEntries.size(); ++k) {
    const uint32_t offset = be32At(out, 28 + 21 * k);
    const uint32_t size = be32At(out, 32 + 21 * k);
    EXPECT_EQ(offset, expected);
    ASSERT_LE(uint64_t{offset} + size, out.size());
    const std::string stored = out.substr(offset, size);
    if (k == kCopied) {
      EXPECT_EQ(stored, kEntries[kCopied].data);
    } else {
      EXPECT_EQ(harness::mismatch(run.encoder.codec, soundOf(kEntries[k]), stored), "")
          << "entry " << k;
    }
    expected += size;
  }
  EXPECT_EQ(expected, out.size());
}

INSTANTIATE_TEST_SUITE_P(Encoders, TblpackRealEncoder, testing::ValuesIn(realRuns(kEncoders)), realRunName);

// An encoder that gets half of the last sound's samples writes a
// well-formed stream that is too short: --verify ends the run there, with
// or without jobs, and queen.1c of an earlier run stays as it was.
TEST(TblpackVerify, StopsAtASoundThatDiffersFromItsSamples) {
  for (const char* jobs : {"1", "4"}) {
    harness::Sandbox box;
    writeGame(box);
    box.write("queen.1c", "an earlier data file");
    box.setEnv("CORRUPT", "half");
    box.setEnv("CORRUPT_SIZE", "2205");
    const harness::RunResult r =
        box.runWithCorruptingEncoders("tblpack", {"--mp3", "--jobs", jobs, "--verify", "--silent", "queen.1"});
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, processingLines()) << jobs;
    EXPECT_TRUE(std::regex_match(harness::withoutLameNotes(r.err),
                                 std::regex("Verification failed for sound 4: length [0-9]+ of 2205 samples\n")))
        << jobs << ": " << r.err;
    EXPECT_EQ(box.read("queen.1c"), "an earlier data file") << jobs;
    EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"queen.1", "queen.1c", "queen.tbl"})) << jobs;
  }
}

}  // namespace
