// voicebankpack with the real lame, oggenc and flac, on VOC and WAVE samples
// that sox made: every sample of the bank decodes to its source, with and
// without --verify, and --verify stops at a sample that does not.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "sandbox.h"
#include "support/core/byte_reader.h"

namespace {

// A tone of `seconds` at `rate`, as sox writes it into a WAVE file.
std::string soxTone(int rate, int bits, const char* hz, const char* seconds) {
  return harness::soxMade({"-n", "-r", std::to_string(rate), "-c", "1", "-b", std::to_string(bits), "-e",
                           bits == 8 ? "unsigned-integer" : "signed-integer", "tone.wav", "synth", seconds, "sine", hz,
                           "vol", "0.6"},
                          "tone.wav");
}

// The same sound as sox writes it into a VOC file.
std::string soxVoc(const std::string& wave) { return harness::soxMade({"in.wav", "out.voc"}, "out.voc", {{"in.wav", wave}}); }

// A bank of three samples: a VOC file at 11025 Hz, a WAVE file at 22050 Hz,
// and a VOC file at 10000 Hz, a rate that MP3 has not (lame resamples it).
struct ToneBank {
  std::string bytes;
  std::vector<std::string> waves;  // the samples' sounds, as sox made them
};

ToneBank toneBank() {
  ToneBank bank;
  bank.waves = {soxTone(11025, 8, "440", "0.3"), soxTone(22050, 16, "660", "0.25"), soxTone(10000, 8, "880", "0.2")};
  const std::string samples[] = {soxVoc(bank.waves[0]), bank.waves[1], soxVoc(bank.waves[2])};
  ByteWriter w;
  uint32_t position = 16;
  w.u32le(0);
  for (const std::string& sample : samples) w.u32le(position), position += static_cast<uint32_t>(sample.size());
  for (const std::string& sample : samples) w.raw(sample);
  bank.bytes = w;
  return bank;
}

// The encoded samples of an output bank, found through its entries; the last one ends with the file.
std::vector<std::string> encodedSamples(const std::string& out, size_t count) {
  std::vector<std::string> encoded;
  for (size_t k = 1; k <= count; ++k) {
    const uint32_t start = le32At(out, 4 * k);
    const uint32_t end = k < count ? le32At(out, 4 * k + 4) : static_cast<uint32_t>(out.size());
    encoded.push_back(start < end && end <= out.size() ? out.substr(start, end - start) : "");
  }
  return encoded;
}

std::string vocLines(int length, const std::string& rate) {
  return " Sound Data\n - length = " + std::to_string(length) + "\n - sample rate = " + rate +
         "\n - compression = 8bits (00)\n";
}

class VoicebankpackRealEncoder : public testing::TestWithParam<RealRun> {};

TEST_P(VoicebankpackRealEncoder, SamplesDecodeToTheirSources) {
  const RealRun run = GetParam();
  const ToneBank bank = toneBank();
  harness::Sandbox box;
  box.write("voices.voc", bank.bytes);
  const harness::RunResult r = box.runWithRealEncoders("voicebankpack", run.args({"--silent"}, {"voices.voc"}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(harness::withoutLameNotes(r.err), "WARNING: inexact sample rate used: 10000 (0x9c)!\n");
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{run.encoder.output, "voices.voc"}));

  const std::string out = box.read(run.encoder.output);
  ASSERT_GE(out.size(), 16u);
  EXPECT_EQ(out.substr(0, 8), le32(0) + le32(16));
  const std::vector<std::string> encoded = encodedSamples(out, 3);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(harness::mismatch(run.encoder.codec, harness::waveSound(bank.waves[k]), encoded[k]), "")
        << "sample " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, VoicebankpackRealEncoder,
                         testing::ValuesIn(realRuns(threeEncoders("voices.mp3", "voices.ogg", "voices.fla"))),
                         realRunName);

// An encoder that reads the last sample's 8-bit samples as signed (the
// fault that --unsigned mends) writes a well-formed stream of the wrong
// sound: --verify ends the run there, with or without jobs, and no bank is
// written over an earlier one.
TEST(VoicebankpackVerify, StopsAtASampleThatDiffersFromItsSource) {
  const ToneBank bank = toneBank();
  for (const char* jobs : {"1", "4"}) {
    harness::Sandbox box;
    box.write("voices.voc", bank.bytes);
    box.write("voices.mp3", "an earlier bank");
    box.setEnv("CORRUPT", "sign");
    box.setEnv("CORRUPT_SIZE", "2000");  // the raw samples of the third sample: 0.2 s at 10000 Hz
    const harness::RunResult r =
        box.runWithCorruptingEncoders("voicebankpack", {"--verify", "--silent", "--jobs", jobs, "voices.voc"});
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, "VOC found (pos = 16) :\n" + vocLines(3307, "11025 (a5)") + "WAV found (pos = 3356) :\n" +
                         "VOC found (pos = 14424) :\n" + vocLines(2000, "10000 (9c)"))
        << jobs;
    const std::string err = harness::withoutLameNotes(r.err);
    const std::string warning = "WARNING: inexact sample rate used: 10000 (0x9c)!\n";
    EXPECT_EQ(err.substr(0, warning.size()), warning) << jobs;
    EXPECT_TRUE(std::regex_match(err.substr(warning.size()),
                                 std::regex("Verification failed for sound 3: level [0-9.]+ times the source\n")))
        << jobs << ": " << err;
    EXPECT_EQ(box.read("voices.mp3"), "an earlier bank") << jobs;
    EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"voices.mp3", "voices.voc"})) << jobs;  // no temporary file
  }
}

}  // namespace
