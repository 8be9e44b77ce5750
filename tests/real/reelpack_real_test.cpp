// reelpack with the real oggenc: the WAV made from a small animation with a
// track encodes, and the Ogg Vorbis file decodes to the WAV's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation.h"
#include "sandbox.h"

namespace {

TEST(ReelpackRealEncoder, TrackWavEncodesAndDecodes) {
  const uint16_t frameCount = 12;
  harness::Sandbox box;
  box.write("in/a.san", anim::file(frameCount, anim::toneFrames(frameCount, std::string(600, 'p'))));
  box.makeDir("out");
  const harness::RunResult r = box.runWithRealEncoders("reelpack", {"a.san", "in", "out"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav",
                                                        "out/a_0000_001.tmp"}));
  // 8820 bytes of 16-bit stereo a frame at 10 frames a second.
  EXPECT_EQ(box.read("out/a.wav").size(), 44u + 8820u * frameCount);
  EXPECT_EQ(harness::decodedFrames("ogg", box.read("out/a.ogg")), 2205L * frameCount);
}

}  // namespace
