// Checking an encoded sound against its source: a source or a stream that
// cannot be read gives its reason (the tools' tests show sounds that are
// read and differ).
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "sandbox.h"
#include "support/sound/sound_verify.h"
#include "wave.h"

namespace {

TEST(SoundVerify, SourcesAndStreamsThatCannotBeReadGiveTheirReason) {
  harness::Sandbox box;
  box.write("source.wav", monoWave16(sineTone(440, 11025, 1000, 8000), 11025));
  box.write("float.wav", waveHeader(1, 11025, 16, 4).replace(20, 2, le16(3)) + "abcd");
  box.write("noise.mp3", std::string(4000, 'x'));
  const SoundSource wave{box.path("source.wav"), false, {}};
  EXPECT_EQ(verifySound(Codec::Mp3, {box.path("missing.wav"), false, {}}, box.path("noise.mp3")),
            "its source " + box.path("missing.wav") + " cannot be read");
  EXPECT_EQ(verifySound(Codec::Mp3, {box.path("float.wav"), false, {}}, box.path("noise.mp3")),
            "its source " + box.path("float.wav") + " is no PCM: its format 3 is not integer PCM");
  EXPECT_EQ(verifySound(Codec::Flac, wave, box.path("missing.fla")).rfind("flac could not decode it (status ", 0), 0u);
  EXPECT_EQ(verifySound(Codec::Vorbis, wave, box.path("noise.mp3")).rfind("oggdec could not decode it (status ", 0), 0u);
}

}  // namespace
