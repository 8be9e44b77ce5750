// Reading PCM sounds: headerless samples of a stated format, and RIFF WAVE
// files, whose malformed forms give a reason instead of a read outside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes.h"
#include "gathered_sound.h"
#include "sandbox.h"
#include "support/sound/pcm.h"
#include "wave.h"

namespace {

ByteReader viewOf(const std::string& bytes) {
  return ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(RawPcm, SignednessByteOrderAndWidth) {
  struct Case {
    const char* name;
    // Built with an explicit length, because a plain literal would end at its first zero byte.
    std::string bytes;
    // In order: bits, signed, little-endian, channels, rate.
    PcmFormat format;
    // Samples are centred on zero whatever the source: unsigned 0x80 becomes 0 and 0x00 becomes
    // -128. The 24-bit bytes 01 00 80 are 0x800001, sign-extended to -8388607. In the last case a
    // frame takes 4 bytes, so the fifth is left out.
    std::vector<int32_t> samples;
  };
  const Case cases[] = {
      {"8-bit unsigned", std::string("\x80\xFF\x00\x81", 4), {8, false, true, 1, 11025}, {0, 127, -128, 1}},
      {"8-bit signed", std::string("\x80\xFF\x00\x81", 4), {8, true, true, 1, 11025}, {-128, -1, 0, -127}},
      {"16-bit little-endian", std::string("\x34\x12\xFF\xFF", 4), {16, true, true, 1, 8000}, {0x1234, -1}},
      {"16-bit big-endian", std::string("\x12\x34\x80\x00", 4), {16, true, false, 1, 8000}, {0x1234, -32768}},
      {"24-bit", std::string("\x01\x00\x80", 3), {24, true, true, 1, 8000}, {-8388607}},
      {"a partial last frame is dropped", std::string("\x01\x00\x02\x00\x03", 5), {16, true, true, 2, 8000}, {1, 2}},
  };
  for (const Case& c : cases) {
    PcmSound sound;
    // An empty string means success; otherwise the result is the reason.
    EXPECT_EQ(readRawPcm(viewOf(c.bytes), c.format, sound), "") << c.name;
    EXPECT_EQ(sound.samples, c.samples) << c.name;
    EXPECT_EQ(sound.bits, c.format.bits) << c.name;
    EXPECT_EQ(sound.rate, c.format.rate) << c.name;
  }
  PcmSound sound;
  EXPECT_EQ(readRawPcm(viewOf("ab"), {12, true, true, 1, 8000}, sound), "raw samples cannot have 12-bit samples");
  EXPECT_EQ(readRawPcm(viewOf("ab"), {8, true, true, 0, 8000}, sound), "raw samples cannot have 0 channels");
}

// A WAVE file of the given chunks after "RIFF", size and "WAVE".
std::string riff(const std::string& chunks) {
  // The size field also counts the four bytes of "WAVE", hence the 4 added.
  return ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(chunks.size() + 4)).tag("WAVE").raw(chunks);
}

// The array type admits only four-letter tags plus the terminator. The size field holds the
// unpadded length: "odd" states 3 and is followed by one zero byte, so that the next chunk starts
// at an even offset.
std::string chunk(const char (&tag)[5], const std::string& body) {
  return ByteWriter().tag(tag).u32le(static_cast<uint32_t>(body.size())).raw(body).zeros(body.size() % 2);
}

// Gives 16 bytes. The alignment is passed in rather than computed, so that a case can state one
// that contradicts channels and bits.
std::string fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
  return ByteWriter().u16le(format).u16le(channels).u32le(rate).u32le(rate * align).u16le(align).u16le(bits);
}

TEST(WavePcm, ReadsPcmChunksWhereverTheyLie) {
  // Shared by all the reads below, so each must replace the samples of the one before.
  PcmSound sound;
  // A list chunk of odd length, padded, before the format; the data of two channels.
  const std::string stereo = riff(chunk("LIST", "odd") + chunk("fmt ", fmt(1, 2, 22050, 4, 16)) +
                                  chunk("data", ByteWriter().u16le(1).u16le(0xFFFE).u16le(3).u16le(4)));
  ASSERT_EQ(readWavePcm(viewOf(stereo), sound), "");
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.rate, 22050);
  // Channels stay interleaved: 1 and -2 (0xFFFE) form the first frame.
  EXPECT_EQ(sound.samples, (std::vector<int32_t>{1, -2, 3, 4}));

  // 8-bit WAVE data is unsigned.
  ASSERT_EQ(readWavePcm(viewOf(waveHeader(1, 11025, 8, 2) + std::string("\x80\x00", 2)), sound), "");
  EXPECT_EQ(sound.samples, (std::vector<int32_t>{0, -128}));

  // The extensible format of PCM, as sox writes it for more than 16 bits.
  const std::string guidTail = std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  // The 22 counts what follows it: 2 + 4 + 2 + 14 bytes.
  const std::string extensible =
      fmt(0xFFFE, 1, 8000, 3, 24) + ByteWriter().u16le(22).u16le(24).u32le(4).u16le(1).raw(guidTail).str();
  ASSERT_EQ(readWavePcm(viewOf(riff(chunk("fmt ", extensible) + chunk("data", std::string("\x00\x00\x80", 3)))), sound), "");
  EXPECT_EQ(sound.samples, (std::vector<int32_t>{-8388608}));

  // A decoder writing to a pipe cannot fill in the data size: the data runs to the end.
  ASSERT_EQ(readWavePcm(viewOf(waveHeader(1, 8000, 16, 0x7FFFFFFF) + le16(5) + le16(6) + "\x07"), sound), "");
  // The header claims 0x7FFFFFFF bytes but 5 follow: two whole samples, and an odd byte that is
  // dropped.
  EXPECT_EQ(sound.samples, (std::vector<int32_t>{5, 6}));
}

TEST(WavePcm, MalformedFilesGiveTheirFault) {
  // This format and the data below are valid, so a case that combines them with one altered part
  // fails for that part alone.
  const std::string pcm16 = fmt(1, 1, 8000, 2, 16);
  const std::string data = chunk("data", le16(1));
  struct Case {
    std::string bytes;
    const char* reason;
  };
  // In the last case the chunk's body starts at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32
  // bits, so a bounds check in that width would miss the overrun.
  const Case cases[] = {
      {"", "it is no RIFF WAVE file"},
      {ByteWriter().tag("RIFF").u32le(4).tag("WAVX"), "it is no RIFF WAVE file"},
      {riff(""), "it has no data chunk"},
      {riff(chunk("fmt ", pcm16)), "it has no data chunk"},
      {riff(data + chunk("fmt ", pcm16)), "its data chunk comes before a format chunk"},
      {riff(chunk("fmt ", pcm16.substr(0, 14)) + data), "its format chunk is 14 bytes long"},
      {riff(chunk("fmt ", fmt(3, 1, 8000, 4, 32)) + data), "its format 3 is not integer PCM"},
      {riff(chunk("fmt ", fmt(0xFFFE, 1, 8000, 4, 32)) + data), "its extensible format chunk is not integer PCM"},
      {riff(chunk("fmt ", fmt(1, 0, 8000, 0, 16)) + data), "its format chunk says 0 channels"},
      {riff(chunk("fmt ", fmt(1, 1, 8000, 2, 12)) + data), "its format chunk says 12-bit samples"},
      {riff(chunk("fmt ", fmt(1, 1, 0, 2, 16)) + data), "its format chunk says a sample rate of 0 Hz"},
      {riff(chunk("fmt ", fmt(1, 2, 8000, 2, 16)) + data),
       "its block alignment 2 is not that of 2 channels of 16 bits"},
      {riff(ByteWriter().tag("fmt ").u32le(0xFFFFFFF0).raw(pcm16)), "a chunk runs past the end of the file"},
  };
  for (const Case& c : cases) {
    PcmSound sound;
    EXPECT_EQ(readWavePcm(viewOf(c.bytes), sound), c.reason) << c.reason;
  }
}


TEST(WavePcm, AStreamInPiecesReadsAsTheWholeFile) {
  const std::string pcm16 = fmt(1, 2, 8000, 4, 16);
  // More frames than the stream hands on at once, and an odd byte after them.
  ByteWriter many;
  for (int i = 0; i < 10001; ++i) many.u16le(static_cast<uint16_t>(i * 3)).u16le(static_cast<uint16_t>(-i));
  const std::string files[] = {
      riff(chunk("fmt ", pcm16) + chunk("data", many.str() + "\x01")),
      riff(chunk("LIST", "odd") + chunk("fmt ", pcm16) + chunk("data", ByteWriter().u16le(1).u16le(2).u16le(3).u16le(4).u16le(5))),
      waveHeader(1, 8000, 16, 0x7FFFFFFF) + le16(5) + le16(6) + "\x07",
      // Bytes after those the data chunk claims are not samples.
      riff(chunk("fmt ", pcm16) + ByteWriter().tag("data").u32le(4).u16le(7).u16le(8).u16le(9).u16le(10).str()),
      riff(chunk("fmt ", pcm16)),
      riff(ByteWriter().tag("fmt ").u32le(0xFFFFFFF0).raw(pcm16)),
      "RIFF",
  };
  for (const std::string& file : files) {
    PcmSound whole;
    const std::string reason = readWavePcm(viewOf(file), whole);
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, file.size()}) {
      GatheredSound collected;
      WaveStream stream(collected);
      for (size_t at = 0; at < file.size(); at += piece) {
        stream.take(reinterpret_cast<const uint8_t*>(file.data()) + at, std::min(piece, file.size() - at));
      }
      EXPECT_EQ(stream.finish(), reason) << piece;
      if (reason.empty()) {
        EXPECT_EQ(collected.sound.samples, whole.samples) << piece;
        EXPECT_EQ(collected.sound.channels, whole.channels) << piece;
      }
    }
  }
}

TEST(FileSource, ReadsFramesOfRawAndWaveFilesWhereTheyLie) {
  harness::Sandbox box;
  const std::string samples = ByteWriter().u16le(1).u16le(2).u16le(3).u16le(0xFFFF).u16le(5).u16le(6);
  box.write("sound.raw", samples + "\x09");
  box.write("sound.wav", riff(chunk("LIST", std::string(5000, 'x')) + chunk("fmt ", fmt(1, 2, 8000, 4, 16)) +
                              chunk("data", samples)));
  for (const bool raw : {true, false}) {
    FileSource source;
    ASSERT_EQ(source.open(box.path(raw ? "sound.raw" : "sound.wav"), raw, {16, true, true, 2, 8000}), "");
    EXPECT_EQ(source.frames, 3u);
    int32_t frames[4] = {};
    ASSERT_TRUE(source.read(1, 2, frames));
    EXPECT_EQ(std::vector<int32_t>(frames, frames + 4), (std::vector<int32_t>{3, -1, 5, 6}));
  }
  FileSource missing;
  EXPECT_EQ(missing.open(box.path("missing.wav"), false, {}), "its source " + box.path("missing.wav") + " cannot be read");
}

// Frames are read a window at a time: reads ahead of it, behind it and
// across its end give the file's frames, and frames that a file cut short
// after the open no longer holds cannot be read.
TEST(FileSource, ReadsFramesAcrossItsWindowsInAnyOrder) {
  harness::Sandbox box;
  constexpr uint32_t kFrames = 200000;  // 800 KB of 16-bit stereo: several windows
  const auto sample = [](uint32_t k) { return static_cast<int16_t>(k * 7919u); };
  ByteWriter bytes;
  for (uint32_t k = 0; k < 2 * kFrames; ++k) bytes.u16le(static_cast<uint16_t>(sample(k)));
  box.write("sound.raw", bytes);
  FileSource source;
  ASSERT_EQ(source.open(box.path("sound.raw"), true, {16, true, true, 2, 8000}), "");
  ASSERT_EQ(source.frames, kFrames);
  const std::pair<uint64_t, size_t> reads[] = {{0, 10}, {kFrames - 10, 10}, {65530, 20}, {1, 3}, {65536, 1}, {0, kFrames}};
  for (const auto& [first, count] : reads) {
    std::vector<int32_t> frames(2 * count);
    ASSERT_TRUE(source.read(first, count, frames.data())) << first;
    for (size_t k = 0; k < frames.size(); ++k) {
      ASSERT_EQ(frames[k], sample(static_cast<uint32_t>(2 * first + k))) << first << " + " << k;
    }
  }
  ASSERT_EQ(truncate(box.path("sound.raw").c_str(), 4 * 1000), 0);
  FileSource cut;
  ASSERT_EQ(cut.open(box.path("sound.raw"), true, {16, true, true, 2, 8000}), "");
  ASSERT_EQ(truncate(box.path("sound.raw").c_str(), 4 * 500), 0);
  int32_t frames[4] = {};
  EXPECT_TRUE(cut.read(400, 2, frames));
  EXPECT_EQ(frames[0], sample(800));
  EXPECT_FALSE(cut.read(499, 2, frames));
}

}  // namespace
