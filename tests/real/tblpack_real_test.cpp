// tblpack with the real lame: the encoded sound entry of queen.1c decodes again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bytes.h"
#include "sandbox.h"

namespace {

TEST(TblpackRealEncoder, Mp3SoundDecodes) {
  const uint32_t samples = 11025;
  std::string sound(110, '\0');  // the header, dropped before encoding
  for (uint32_t k = 0; k < samples; ++k) {
    sound += static_cast<char>(128 + static_cast<int>(90 * std::sin(2 * M_PI * 440 * k / 11025.0)));
  }
  const uint32_t directoryOffset = 1062968;  // the edition whose data file has 1915913 bytes
  ByteWriter tbl;
  tbl.tag("QTBL").u32be(1).zeros(directoryOffset - 8).u16be(1);
  tbl.raw(std::string("VOICE.SB") + std::string(4, '\0')).u8(0).u32be(0).u32be(static_cast<uint32_t>(sound.size()));

  harness::Sandbox box;
  box.write("queen.tbl", tbl);
  box.write("queen.1", sound);
  std::filesystem::resize_file(box.path("queen.1"), 1915913);
  const harness::RunResult r = box.runWithRealEncoders("tblpack", {"--mp3", "--silent", "queen.1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string out = box.read("queen.1c");
  ASSERT_GE(out.size(), 36u);
  const uint32_t offset = be32At(out, 28);
  const uint32_t size = be32At(out, 32);
  EXPECT_EQ(offset, 36u);
  EXPECT_EQ(uint64_t{offset} + size, out.size());
  EXPECT_NEAR(harness::decodedFrames("mp3", out.substr(offset, size)), static_cast<long>(samples), 2304);
}

}  // namespace
