// reelpack with the real oggenc: the WAV made from a small animation, by
// either road (the direct stream, or tracks mixed in), encodes to an Ogg
// Vorbis file that decodes to the WAV's sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation.h"
#include "sandbox.h"

namespace {

// Blocks of the direct stream, 1024 pairs each: a 440 Hz tone on the left
// and 660 Hz on the right, each code shifted left by 7.
std::string directTones(int blocks) {
  std::string stream;
  for (int b = 0; b < blocks; ++b) {
    std::string codes;
    for (int k = 1024 * b; k < 1024 * (b + 1); ++k) {
      for (const double hz : {440.0, 660.0}) codes += static_cast<char>(std::lround(100 * std::sin(2 * M_PI * hz * k / 22050)));
    }
    stream += anim::directBlock(0x77, codes);
  }
  return stream;
}

TEST(ReelpackRealEncoder, SoundOfEitherRoadDecodesToTheWav) {
  struct Case {
    const char* name;
    std::string animation;
    std::vector<std::string> files;
    size_t frames;  // of the WAV: 2205 a frame at 10 frames a second, or the 8 blocks of the stream
  };
  const uint16_t frames = 12;
  const std::string stream = directTones(8);
  const Case cases[] = {
      {"tracks", anim::file(frames, anim::toneFrames(frames, std::string(600, 'p'))),
       {"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav", "out/a_0000_001.tmp"}, 2205 * frames},
      {"direct stream",
       anim::file(2, {anim::frame({anim::iactStream(stream.substr(0, 5000))}), anim::frame({anim::iactStream(stream.substr(5000))})}),
       {"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav"}, 8 * 1024},
  };
  for (const Case& c : cases) {
    harness::Sandbox box;
    box.write("in/a.san", c.animation);
    box.makeDir("out");
    const harness::RunResult r = box.runWithRealEncoders("reelpack", {"a.san", "in", "out"});
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    EXPECT_EQ(box.fileNames(), c.files) << c.name;
    const PcmSound wav = harness::waveSound(box.read("out/a.wav"));
    EXPECT_EQ(wav.frames(), c.frames) << c.name;
    EXPECT_EQ(harness::mismatch(Codec::Vorbis, wav, box.read("out/a.ogg")), "") << c.name;
  }
}

}  // namespace
