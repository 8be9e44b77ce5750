// respack with the real flac: the encoded WAVE record of out.res decodes again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bytes.h"
#include "wave.h"
#include "sandbox.h"

namespace {

// A mono 16-bit 22050 Hz WAVE file of a 440 Hz tone.
std::string toneWave(uint32_t samples) { return monoWave16(sineTone(440, 22050, samples, 8000)); }

TEST(RespackRealEncoder, FlacRecordDecodes) {
  const uint32_t samples = 4410;
  const std::string wave = toneWave(samples);
  ByteWriter input;
  input.raw(wave).u32le(0).u32le(static_cast<uint32_t>(wave.size())).u32le(static_cast<uint32_t>(wave.size())).u32le(1);

  harness::Sandbox box;
  box.write("sound.res", input);
  const harness::RunResult r = box.runWithRealEncoders("respack", {"--flac", "--best", "sound.res"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string out = box.read("out.res");
  ASSERT_GE(out.size(), 16u);
  const uint32_t size = static_cast<uint32_t>(out.size() - 16);
  EXPECT_EQ(out.substr(size), ByteWriter().u32le(0).u32le(size).u32le(size).u32le(1).str());
  EXPECT_EQ(out.compare(0, 4, "fLaC"), 0);
  EXPECT_EQ(harness::decodedFrames("flac", out.substr(0, size)), static_cast<long>(samples));
}

}  // namespace
