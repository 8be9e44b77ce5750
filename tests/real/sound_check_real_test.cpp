// The content checks with the real encoders: raw tones encoded with the right
// command decode to their source, and each deliberately wrong command
// (byte-swapped, signed-for-unsigned, wrong-rate and half-length audio)
// fails with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bytes.h"
#include "sandbox.h"
#include "support/jobs/process.h"

namespace {

// Synthesizes raw tones, runs each command of a table on them, and compares the decoded output
// with the samples it was made from. The comparison gives a reason as text, empty when the sound
// matches, so one table holds both the commands that must pass and those that must fail. The
// source is always built from the full tones, even when the encoder is given less, which is how
// lost samples show up.
constexpr int kRate = 11025;

// Half a second of 440 Hz and then of 660 Hz, 16-bit little-endian or 8-bit unsigned.
std::string rawTones(int bits) {
  // For 8 bits silence is 128 and the peaks lie near 77 and 179; for 16 bits they lie near 13107
  // either way, negative values being stored as two's complement.
  ByteWriter w;
  for (int k = 0; k < kRate; ++k) {
    const double v = 0.4 * std::sin(2 * M_PI * (k < kRate / 2 ? 440 : 660) * k / kRate);
    if (bits == 8) w.u8(static_cast<uint32_t>(std::lround(128 + 127 * v)));
    else w.u16le(static_cast<uint16_t>(std::lround(32767 * v)));
  }
  return w;
}

PcmSound sourceOf(const std::string& raw, int bits) {
  PcmSound sound;
  const ByteReader view(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  // Samples wider than 8 bits are read as signed. The check is an EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  EXPECT_EQ(readRawPcm(view, {bits, bits != 8, true, 1, kRate}, sound), "");
  return sound;
}

TEST(SoundCheckRealEncoder, RightCommandsPassAndWrongOnesFail) {
  struct Case {
    const char* name;
    Codec codec;
    int bits;
    bool half;  // the encoder is given the first half of the samples only
    std::vector<std::string> command;  // "in" and "out" stand for the files
    std::string reason;                // the start of the reason; empty: passes
  };
  // The rates written out in the commands have to agree with kRate, except in the wrong-rate
  // cases. In the flac signed-for-unsigned case the very first byte already differs: the tone
  // starts at 128, which is silence when unsigned but -128 when signed.
  const Case cases[] = {
      {"lame, 16-bit", Codec::Mp3, 16, false,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "16", "--little-endian", "-s", "11025", "in", "out"}, ""},
      {"lame, byte-swapped", Codec::Mp3, 16, false,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "16", "--big-endian", "-s", "11025", "in", "out"},
       "level "},
      {"lame, wrong rate", Codec::Mp3, 16, false,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "16", "--little-endian", "-s", "22050", "in", "out"},
       "length "},
      {"lame, half-length", Codec::Mp3, 16, true,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "16", "--little-endian", "-s", "11025", "in", "out"},
       "length "},
      {"lame, 8-bit unsigned", Codec::Mp3, 8, false,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "8", "--unsigned", "-s", "11025", "in", "out"}, ""},
      {"lame, signed for unsigned", Codec::Mp3, 8, false,
       {"lame", "--quiet", "-t", "-m", "m", "-r", "--bitwidth", "8", "-s", "11025", "in", "out"}, "level "},
      {"oggenc, 8-bit", Codec::Vorbis, 8, false,
       {"oggenc", "--quiet", "--raw", "--raw-chan=1", "--raw-bits=8", "--raw-rate=11025", "--output=out", "in"}, ""},
      {"oggenc, byte-swapped", Codec::Vorbis, 16, false,
       {"oggenc", "--quiet", "--raw", "--raw-chan=1", "--raw-bits=16", "--raw-rate=11025", "--raw-endianness=1",
        "--output=out", "in"},
       "level "},
      {"oggenc, wrong rate", Codec::Vorbis, 16, false,
       {"oggenc", "--quiet", "--raw", "--raw-chan=1", "--raw-bits=16", "--raw-rate=22050", "--output=out", "in"},
       "rate 22050 of 11025 Hz"},
      {"flac, 8-bit unsigned", Codec::Flac, 8, false,
       {"flac", "--silent", "--force-raw-format", "--endian=little", "--sign=unsigned", "--bps=8", "--channels=1",
        "--sample-rate=11025", "-o", "out", "in"},
       ""},
      {"flac, signed for unsigned", Codec::Flac, 8, false,
       {"flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed", "--bps=8", "--channels=1",
        "--sample-rate=11025", "-o", "out", "in"},
       "sample 0 differs"},
      {"flac, half-length", Codec::Flac, 16, true,
       {"flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed", "--bps=16", "--channels=1",
        "--sample-rate=11025", "-o", "out", "in"},
       "length 5512 of 11025 samples"},
  };
  for (const Case& c : cases) {
    // A fresh sandbox for each case keeps one case from reading the out.enc of another.
    harness::Sandbox box;
    const std::string raw = rawTones(c.bits);
    // Halving before multiplying keeps the cut on a sample boundary: 5512 samples are 11024 bytes
    // at 16 bits, whereas half of all 22050 bytes would be 11025 and split a sample.
    box.write("in.raw", c.half ? raw.substr(0, kRate / 2 * static_cast<size_t>(c.bits / 8)) : raw);
    std::vector<std::string> command = c.command;
    for (std::string& arg : command) {
      if (arg == "in") arg = box.path("in.raw");
      if (arg == "out") arg = box.path("out.enc");
      if (arg == "--output=out") arg = "--output=" + box.path("out.enc");
    }
    // The wrong commands must succeed too, since their fault lies only in the sound they write.
    ASSERT_TRUE(runProgram(command).succeeded()) << c.name;
    const std::string reason = harness::mismatch(c.codec, sourceOf(raw, c.bits), box.read("out.enc"));
    // An empty prefix would match every reason in the branch below, so passing cases need an exact
    // comparison.
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      // Searching back from position 0 can match only at the start, so this tests for a prefix and
      // leaves measured figures after it free.
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
    }
  }
}

}  // namespace
