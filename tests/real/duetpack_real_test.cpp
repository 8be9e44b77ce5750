// duetpack with the real lame and oggenc: every speech sample of the rebuilt
// cluster (found through its new index) and every music track, made by sox,
// decodes to its source, with and without --verify; --verify stops at a
// sample or a track that does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "bytes.h"
#include "real_encoders.h"
#include "sandbox.h"
#include "small_filesystem.h"
#include "speech_cluster.h"
#include "wave.h"

namespace {

constexpr int kSpeechRate = 11025;

// A packed speech sample of one literal run, and the sound it unpacks to.
struct SpeechSample {
  std::string packed;
  PcmSound sound;
};

SpeechSample speechTone(double hz, uint32_t count, double amplitude) {
  const std::vector<int16_t> samples = sineTone(hz, kSpeechRate, count, amplitude);
  std::vector<int> code = {static_cast<int>(count)};
  code.insert(code.end(), samples.begin(), samples.end());
  return {speech::packed(2 * count, code), harness::waveSound(monoWave16(samples, kSpeechRate))};
}

// Sample 0 and 2 of the cluster hold tones; sample 1 is absent.
struct Game {
  std::vector<SpeechSample> speech;
  std::vector<std::string> music;  // MUSIC/1M2.WAV and MUSIC/1M3.WAV, as sox made them
};

Game toneGame() {
  return {{speechTone(440, 3300, 8000), speechTone(700, 2500, 5000)},
          {harness::soxMade({"-n", "-r", "22050", "-c", "2", "-b", "16", "m.wav", "synth", "0.4", "sine", "330", "sine",
                             "495", "vol", "0.5"},
                            "m.wav"),
           harness::soxMade({"-n", "-r", "22050", "-c", "2", "-b", "16", "m.wav", "synth", "0.3", "pluck", "C4", "pluck",
                             "E4", "vol", "0.5"},
                            "m.wav")}};
}

void writeGame(harness::Sandbox& box, const Game& game) {
  box.write("SPEECH/SPEECH1.CLU", speech::cluster({game.speech[0].packed, "", game.speech[1].packed}));
  box.write("MUSIC/1M2.WAV", game.music[0]);
  box.write("MUSIC/1M3.WAV", game.music[1]);
}

class DuetpackRealEncoder : public testing::TestWithParam<RealRun> {};

TEST_P(DuetpackRealEncoder, SpeechAndMusicDecodeToTheirSources) {
  const RealRun run = GetParam();
  const Game game = toneGame();
  harness::Sandbox box;
  writeGame(box, game);
  const harness::RunResult r = box.runWithRealEncoders("duetpack", run.args({"--silent"}, {}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string music = run.encoder.codec == Codec::Mp3 ? "MP3" : "OGG";
  std::vector<std::string> files = {"MUSIC/1M2." + music, "MUSIC/1M2.WAV", "MUSIC/1M3." + music, "MUSIC/1M3.WAV",
                                    run.encoder.output,   "SPEECH/SPEECH1.CLU"};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(box.fileNames(), files);

  // Two rooms, so the index of the three samples starts at 16 and ends at 40.
  const std::string out = box.read(run.encoder.output);
  ASSERT_GE(out.size(), 40u);
  uint32_t end = 40;
  for (uint32_t j = 0; j < 3; ++j) {
    const uint32_t position = le32At(out, 16 + 8 * j);
    const uint32_t length = le32At(out, 20 + 8 * j);
    if (j == 1) {
      EXPECT_EQ(position, 0u);
      continue;
    }
    EXPECT_EQ(position, end);
    ASSERT_LE(uint64_t{position} + length, out.size());
    EXPECT_EQ(harness::mismatch(run.encoder.codec, game.speech[j / 2].sound, out.substr(position, length)), "")
        << "sample " << j;
    end += length;
  }
  EXPECT_EQ(end, out.size());
  EXPECT_EQ(harness::mismatch(run.encoder.codec, harness::waveSound(game.music[0]), box.read("MUSIC/1M2." + music)), "");
  EXPECT_EQ(harness::mismatch(run.encoder.codec, harness::waveSound(game.music[1]), box.read("MUSIC/1M3." + music)), "");
}

const std::vector<RealEncoder> kEncoders = {{"--mp3", "SPEECH/SPEECH1.CL3", Codec::Mp3, "mp3"},
                                            {"--vorbis", "SPEECH/SPEECH1.CLV", Codec::Vorbis, "ogg"}};

INSTANTIATE_TEST_SUITE_P(Encoders, DuetpackRealEncoder, testing::ValuesIn(realRuns(kEncoders)), realRunName);

// An encoder that reads a sample byte-swapped, or half a music track, writes
// a well-formed stream of the wrong sound: --verify ends the run there, with
// or without jobs, numbering speech samples as the cluster does (from 0)
// and music tracks as the table does (from 1); the cluster or track of an
// earlier run stays as it was.
TEST(DuetpackVerify, StopsAtASampleOrTrackThatDiffersFromItsSource) {
  const Game game = toneGame();
  struct Case {
    const char* mode;
    const char* corrupt;
    size_t size;  // of the damaged input
    std::string out;
    std::string failure;
    const char* kept;  // an earlier output that the failed run leaves as it was
  };
  const Case cases[] = {
      {"--mp3", "swap", 2 * 2500, "Converting CD 1...\nconverting 3 samples\nsample     0: sample     1: skipped\nsample     2: ",
       "Verification failed for sound 2: level [0-9.]+ times the source\n", "SPEECH/SPEECH1.CL3"},
      {"--vorbis", "half", game.music[1].size(),
       "Converting CD 1...\nconverting 3 samples\nsample     0: sample     1: skipped\nsample     2: "
       "Unable to open \"SPEECH2.CLU\".\nPlease copy the \"SPEECH.CLU\" from CD 2\nand rename it to \"SPEECH2.CLU\".\n"
       "encoding file (  1/269) 1M2 -> 1M2.OGG\nencoding file (  2/269) 1M3 -> 1M3.OGG\n",
       "SPEECH/SPEECH2.CLU: No such file or directory\n"
       "Verification failed for sound 2: length [0-9]+ of 6615 samples\n", "MUSIC/1M3.OGG"},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      harness::Sandbox box;
      writeGame(box, game);
      box.write(c.kept, "an earlier output");
      box.setEnv("CORRUPT", c.corrupt);
      box.setEnv("CORRUPT_SIZE", std::to_string(c.size));
      const harness::RunResult r = box.runWithCorruptingEncoders("duetpack", {c.mode, "--verify", "--jobs", jobs, "--silent"});
      EXPECT_EQ(r.status, 1) << c.mode << jobs;
      EXPECT_EQ(r.out, c.out) << c.mode << jobs;
      EXPECT_TRUE(std::regex_match(harness::withoutLameNotes(r.err), std::regex(c.failure))) << c.mode << jobs << r.err;
      EXPECT_EQ(box.read(c.kept), "an earlier output") << c.mode << jobs;
    }
  }
}

// lame writing music tracks onto a file system that fills: the first track
// is cut short, lame exiting 0 or not (it exits 0 when the write that fails
// is its last). The run fails there, with one encoder or two, and leaves
// no track under its final name, or the one that stood there before.
TEST(DuetpackFullDisk, AMusicTrackCutShortIsAFailureAndGoes) {
  const std::string track = monoWave16(sineTone(440, 22050, 3 * 22050, 12000));
  const uint64_t page = 4096;
  const uint64_t trackPages = (track.size() + page - 1) / page;
  bool exitedZero = false;
  for (const uint64_t free : {0u, 1u, 2u}) {
    for (const bool earlier : {false, true}) {
      for (const char* jobs : {"1", "2"}) {
        const std::string what = std::to_string(free) + " pages free, jobs " + jobs + (earlier ? ", earlier track" : "");
        harness::Sandbox box;
        const harness::SmallFileSystem small(box.dir(), (2 * trackPages + (earlier ? 1 : 0) + free) * page);
        if (!small.unavailable().empty()) GTEST_SKIP() << small.unavailable();
        box.write("MUSIC/1M2.WAV", track);
        box.write("MUSIC/1M3.WAV", track);
        if (earlier) box.write("MUSIC/1M2.MP3", "an earlier track");
        const harness::RunResult r = box.runWithRealEncoders("duetpack", {"--music-only", "--jobs", jobs, "--silent"});
        EXPECT_EQ(r.status, 255) << what;
        EXPECT_NE(r.out.find("Got error from encoder. (check your parameters)\nEncoder Commandline: lame "),
                  std::string::npos)
            << what << ": " << r.out;
        const std::string err = harness::withoutLameNotes(r.err);
        const bool cut = err.find("lame may have been cut short: MUSIC is full\n") != std::string::npos;
        EXPECT_TRUE(cut || err.find("lame ended with status 1\n") != std::string::npos) << what << ": " << err;
        exitedZero = exitedZero || cut;
        std::vector<std::string> left = {"MUSIC/1M2.WAV", "MUSIC/1M3.WAV"};
        if (earlier) left.insert(left.begin(), "MUSIC/1M2.MP3");
        EXPECT_EQ(box.fileNames(), left) << what;
        if (earlier) {
          EXPECT_TRUE(box.read("MUSIC/1M2.MP3") == "an earlier track") << what << ": the earlier track was replaced";
        }
      }
    }
  }
  EXPECT_TRUE(exitedZero) << "lame exited 0 on no cut track";
}

}  // namespace
