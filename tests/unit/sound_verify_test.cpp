// Checking an encoded sound against its source: a source or a stream that
// cannot be read gives its reason (the tools' tests show sounds that are
// read and differ), and the decoder's output reaches the comparison whole,
// however the decoder writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "bytes.h"
#include "sandbox.h"
#include "support/sound/sound_decoder.h"
#include "support/sound/sound_verify.h"
#include "wave.h"

namespace {

// The lines "1" to "n", as seq prints them.
std::string counted(int n) {
  std::string lines;
  for (int k = 1; k <= n; ++k) lines += std::to_string(k) + "\n";
  return lines;
}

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

namespace {

// A stand-in flac first on the search path: the pipe is read to its end
// and handed on whole and in order, past its 1 MiB and after the decoder's
// own end while a program it started still writes; a decoder that writes
// on is cut at the limit. Each case runs for a sound expected small (the
// pipe waited on at once) and large (read every few ms).
TEST(DecodeSound, HandsOnAllTheDecoderWritesAndNoMoreThanTheLimit) {
  struct Case {
    const char* what;
    std::string script;
    std::string output;  // all of it; empty where the limit cuts it
  };
  const uint64_t limit = 4u << 20;
  const Case cases[] = {
      {"more than the pipe takes", "seq 1 400000", counted(400000)},
      {"with pauses between", "seq 1 3000; sleep 0.05; seq 1 10; sleep 0.02; seq 1 5", counted(3000) + counted(10) + counted(5)},
      {"after its end, through its child", "(sleep 0.1; seq 1 7) & seq 1 2", counted(2) + counted(7)},
      {"nothing", "exit 0", ""},
      {"without end", "yes", ""},
  };
  harness::Sandbox box;
  box.makeDir("bin");
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  setenv("PATH", (box.path("bin") + ":" + path).c_str(), 1);
  for (const Case& c : cases) {
    box.write("bin/flac", "#!/bin/sh\n" + c.script + "\n");
    chmod(box.path("bin/flac").c_str(), 0755);
    for (const uint64_t expected : {uint64_t{100000}, uint64_t{10000000}}) {
      std::string got;
      const std::string reason =
          decodeSound(Codec::Flac, "sound.flac", expected, limit, [&got](const uint8_t* bytes, size_t size) {
            got.append(reinterpret_cast<const char*>(bytes), size);
          }, [] { return std::string(); });
      const bool cut = c.script == "yes";
      EXPECT_EQ(reason, cut ? "flac decoded more than 4194304 bytes" : "") << c.what << ", " << expected;
      if (cut) {
        EXPECT_LE(got.size(), limit) << c.what << ", " << expected;
      } else {
        EXPECT_TRUE(got == c.output) << c.what << ", " << expected << ": " << got.size() << " bytes";
      }
    }
  }
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
