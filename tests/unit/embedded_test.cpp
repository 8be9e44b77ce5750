// Embedded VOC and WAVE sounds: the VOC rate codes, the block walk with its
// console lines, the WAVE chunk copy, and what reaches the (fake) encoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bytes.h"
#include "support/encoder/encoder.h"
#include "sandbox.h"
#include "support/core/diagnostics.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A VOC sound-data block with an explicit length field (which counts the
// rate and compression bytes as well as the samples).
std::string soundBlockWithLength(uint32_t lengthField, uint8_t rate, uint8_t compression, const std::string& samples) {
  // The length goes out as given, unchecked against the samples, so a test can build a block that
  // claims more or less than it holds. The header before the samples is 6 bytes: type, three
  // length bytes, rate, compression.
  return ByteWriter().u8(1).u24le(lengthField).u8(rate).u8(compression).raw(samples);
}

// A well-formed block: the added 2 covers the rate and compression bytes, so 200 samples give a
// length field of 202.
std::string soundBlock(uint8_t rate, const std::string& samples, uint8_t compression = 0) {
  return soundBlockWithLength(static_cast<uint32_t>(samples.size()) + 2, rate, compression, samples);
}

// The length printed is the number of samples, the block's length field less 2. It is signed
// because fields of 1 and 0 are shown as -1 and -2.
std::string blockLines(int length, const char* rate, const char* compression) {
  return " Sound Data\n - length = " + std::to_string(length) + "\n - sample rate = " + rate +
         "\n - compression = " + compression + "\n";
}

// The size field counts the body only, so the whole chunk is 8 bytes longer than the number it
// carries.
std::string riffChunk(const std::string& body) {
  return ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(body.size())).raw(body);
}

// Only the rate varies between calls. The "-" in the input place means that lame gets the samples
// on its standard input.
std::vector<std::string> rawLame(int rate) {
  return {"lame", "-t", "-m", "m", "-r", "--bitwidth", "8", "--unsigned", "-s", std::to_string(rate), "--vbr-new", "-b", "24",
          "-q", "2", "-V", "4", "-B", "64", "-", "tempfile.mp3"};
}

// Each test works in a fresh directory with the fake encoders on the search
// path, on a "container" file holding the bytes under test.
class Embedded : public testing::Test {
 protected:
  // The old directory is noted before the move, because TearDown returns to it. PATH is replaced,
  // not extended, so a real encoder installed on the machine is not picked up by name.
  void SetUp() override {
    char* cwd = getcwd(nullptr, 0);
    saved_ = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(box_.dir().c_str()), 0);
    setenv("PATH", FAKE_ENCODER_DIR, 1);
    setenv("FAKE_ENCODER_LOG_DIR", box_.controlDir().c_str(), 1);
  }
  // A test that closes the stream itself must set stream_ to null, or it would be closed a second
  // time here. Leaving the directory comes before the sandbox member is destroyed.
  void TearDown() override {
    if (stream_) std::fclose(stream_);
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }

  // The container opened for reading, at `position`.
  FILE* open(const std::string& bytes, long position = 0) {
    // Each call overwrites the container and stream_ without closing the earlier stream, so loops
    // close it at the end of every pass.
    box_.write("container", bytes);
    stream_ = std::fopen("container", "rb");
    std::fseek(stream_, position, SEEK_SET);
    return stream_;
  }

  struct Run {
    std::string out;
    std::string err;
    long position;  // of the stream afterwards
  };

  // Walks the blocks from the start of the container and encodes them. The stream stays open in
  // stream_ for the caller or TearDown to close.
  Run voc(const std::string& blocks, const Encoder& encoder = {}) {
    FILE* stream = open(blocks);
    CaptureStdout();
    CaptureStderr();
    encodeEmbeddedVoc("tempfile.raw", stream, encoder);
    Run r;
    r.out = GetCapturedStdout();
    r.err = GetCapturedStderr();
    r.position = std::ftell(stream);
    return r;
  }

  harness::Sandbox box_;
  std::string saved_;
  FILE* stream_ = nullptr;
};

// The inexact codes follow 1000000 / (256 - code), rounded down: 0x84 is 132, and 1000000 / 124
// gives 8064. The codes near the two standard rates are mapped to them without a warning; 0xA6 by
// the formula would be 11111.
TEST_F(Embedded, VocRateCodes) {
  struct Case {
    unsigned code;
    int rate;
    std::string warning;
  };
  const Case cases[] = {
      {0xA5, 11025, ""},
      {0xA6, 11025, ""},
      {0x83, 11025, ""},  // the formula would give 8000
      {0xD2, 22050, ""},
      {0xD3, 22050, ""},
      {0x9C, 10000, "WARNING: inexact sample rate used: 10000 (0x9c)!\n"},
      {0x84, 8064, "WARNING: inexact sample rate used: 8064 (0x84)!\n"},
      {0x00, 3906, "WARNING: inexact sample rate used: 3906 (0x0)!\n"},
      {0xFF, 1000000, "WARNING: inexact sample rate used: 1000000 (0xff)!\n"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    EXPECT_EQ(vocRateToHz(c.code), c.rate) << c.code;
    EXPECT_EQ(GetCapturedStderr(), c.warning) << c.code;
  }
}

TEST_F(Embedded, OneSoundBlockIsEncodedAsRawInput) {
  const std::string samples(200, '\x80');
  // The terminator is built as a one-character string, since a plain "\0" literal would convert to
  // an empty one. The text behind it must stay unread.
  const Run r = voc(soundBlock(0xA6, samples) + std::string(1, '\0') + "after");
  EXPECT_EQ(r.out, blockLines(200, "11025 (a6)", "8bits (00)") + "fake lame: - -> tempfile.mp3\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.position, 6 + 200 + 1);  // just after the terminator
  EXPECT_EQ(box_.read("tempfile.raw"), samples);
  EXPECT_EQ(box_.read("tempfile.mp3"), harness::fakeEncoded("lame", samples));
  const auto calls = box_.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, rawLame(11025));
}

TEST_F(Embedded, BlocksAreJoinedAtTheLastBlocksRate) {
  // The samples are joined in one file, which can have only one rate. The first block's rate still
  // shows in its lines and its warning, but the encoder is told 22050.
  const Run r = voc(soundBlock(0x9C, "abc") + soundBlock(0xD2, "defg") + std::string(1, '\0'));
  EXPECT_EQ(r.out, blockLines(3, "10000 (9c)", "8bits (00)") + blockLines(4, "22050 (d2)", "8bits (00)") +
                       "fake lame: - -> tempfile.mp3\n");
  EXPECT_EQ(r.err, "WARNING: inexact sample rate used: 10000 (0x9c)!\n");
  EXPECT_EQ(box_.read("tempfile.raw"), "abcdefg");
  const auto calls = box_.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, rawLame(22050));
}

TEST_F(Embedded, WalkEndsAndShortData) {
  struct Case {
    const char* name;
    std::string blocks;
    std::string samples;  // what reaches the temporary file
    std::string lines;
    std::string err;
    long position;
  };
  // This block takes 9 bytes, 6 of header and 3 of samples; the positions below build on that.
  const std::string block = soundBlock(0xA5, "xyz");
  // An unsupported type ends the walk after its one byte, hence 10. At the end of the file the
  // type reads as -1, printed as ffffffff, and the position stays 9. In the last case two bare
  // headers, the block and the terminator make 6 + 6 + 9 + 1 = 22.
  const Case cases[] = {
      {"unsupported type after a block", block + "\x02rest", "xyz", blockLines(3, "11025 (a5)", "8bits (00)"),
       "WARNING: Unsupported VOC block type: 02!\n", 10},
      {"no terminator", block, "xyz", blockLines(3, "11025 (a5)", "8bits (00)"),
       "WARNING: Unsupported VOC block type: ffffffff!\n", 9},
      {"data cut short", soundBlockWithLength(12, 0xA5, 0, "xyz"), "xyz", blockLines(10, "11025 (a5)", "8bits (00)"),
       "WARNING: Unsupported VOC block type: ffffffff!\n", 9},
      {"length fields below 2 copy nothing",
       soundBlockWithLength(1, 0xA5, 0, "") + soundBlockWithLength(0, 0xD3, 0, "") + block + std::string(1, '\0'),
       "xyz",
       blockLines(-1, "11025 (a5)", "8bits (00)") + blockLines(-2, "22050 (d3)", "8bits (00)") +
           blockLines(3, "11025 (a5)", "8bits (00)"),
       "", 22},
  };
  // All cases share one temporary file name, so each check of its contents also shows that the
  // previous samples were replaced, not appended to.
  for (const Case& c : cases) {
    const Run r = voc(c.blocks);
    EXPECT_EQ(r.out, c.lines + "fake lame: - -> tempfile.mp3\n") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.position, c.position) << c.name;
    EXPECT_EQ(box_.read("tempfile.raw"), c.samples) << c.name;
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // One call for each case: a warning or short data does not keep the samples found so far from
  // being encoded.
  EXPECT_EQ(box_.encoderCalls().size(), 4u);
}

TEST_F(Embedded, RawInputForEveryEncoder) {
  struct Case {
    EncoderKind kind;
    const char* output;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {Mp3, "tempfile.mp3", rawLame(22050)},
      {Vorbis, "tempfile.ogg",
       {"oggenc", "--raw", "--raw-chan=1", "--raw-bits=8", "--raw-rate=22050", "--raw-endianness=1", "--quality=3",
        "--output=tempfile.ogg", "tempfile.raw"}},
      {Flac, "tempfile.fla",
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--force-raw-format", "--endian=little",
        "--sign=unsigned", "--bps=8", "--channels=1", "--sample-rate=22050", "-o", "tempfile.fla", "tempfile.raw"}},
  };
  // Code 0xD3 gives the 22050 in all three argument lists. The calls are compared after the loop,
  // by index, so they must be logged in the order of the cases.
  for (const Case& c : cases) {
    Encoder encoder{c.kind, {}};
    encoder.settings.encoderOutputName = c.output;
    voc(soundBlock(0xD3, "pcm") + std::string(1, '\0'), encoder);
    EXPECT_EQ(box_.read(c.output), harness::fakeEncoded(c.args[0], "pcm"));
    std::fclose(stream_);
    stream_ = nullptr;
  }
  const auto calls = box_.encoderCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(calls[i].args, cases[i].args);
}

// The fatal paths run in a child whose standard output joins standard
// error, where the death test reads.
void vocInChild(FILE* stream) {
  dup2(2, 1);
  encodeEmbeddedVoc("tempfile.raw", stream, Encoder{});
  // Reached only if the encoding returns; status 0 then fails the tests, which expect 1.
  exitProgram(0);
}

TEST_F(Embedded, CompressedDataStopsBeforeEncoding) {
  struct Case {
    uint8_t code;
    const char* line;
  };
  const Case cases[] = {{1, "4bits \\(01\\)"}, {2, "2.6bits \\(02\\)"}, {3, "2bits \\(03\\)"}, {7, "Multi \\(07\\)"}};
  for (const Case& c : cases) {
    // The first block is plain and gets written before the second one stops the run, which is why
    // "abc" is found in the temporary file afterwards.
    FILE* stream = open(soundBlock(0xA6, "abc") + soundBlock(0xA6, "def", c.code) + std::string(1, '\0'));
    // The closing $ makes the error the last output, so a line from an encoder after it would fail
    // the match.
    EXPECT_EXIT(vocInChild(stream), testing::ExitedWithCode(1),
                std::string(" - compression = ") + c.line + "\nERROR: Cannot handle compressed VOC data!\n$");
    std::fclose(stream_);
    stream_ = nullptr;
  }
  EXPECT_EQ(box_.read("tempfile.raw"), "abc");  // left in place
  EXPECT_TRUE(box_.encoderCalls().empty());
}

TEST_F(Embedded, NoSoundDataStopsBeforeEncoding) {
  // A terminator alone, an unsupported type and an empty file. The first ends the walk without a
  // warning, so the pattern makes that line optional.
  const std::string cases[] = {std::string(1, '\0'), "\x05", ""};
  for (const std::string& blocks : cases) {
    FILE* stream = open(blocks);
    EXPECT_EXIT(vocInChild(stream), testing::ExitedWithCode(1),
                "^(WARNING: Unsupported VOC block type: [0-9a-f]+!\n)?"
                "ERROR: The VOC data holds no sound data block!\n$");
    std::fclose(stream_);
    stream_ = nullptr;
  }
  EXPECT_TRUE(box_.encoderCalls().empty());
}

TEST_F(Embedded, WaveChunkIsCopiedWhole) {
  const std::string chunk = riffChunk("WAVEfmt data");
  // The stream starts behind the RIFF tag and size, at 12, yet the copy must include those 8
  // bytes. Reading ends at 4 + 20 = 24, just before "NEXT".
  FILE* stream = open("head" + chunk + "NEXT", 4 + 8);
  CaptureStdout();
  encodeEmbeddedWav("tempfile.wav", stream, Encoder{Vorbis, {}});
  EXPECT_EQ(GetCapturedStdout(), "fake oggenc: tempfile.wav -> tempfile.mp3\n");
  EXPECT_EQ(std::ftell(stream), static_cast<long>(4 + chunk.size()));
  EXPECT_EQ(box_.read("tempfile.wav"), chunk);
  const auto calls = box_.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args,
            (std::vector<std::string>{"oggenc", "--quality=3", "--output=tempfile.mp3", "tempfile.wav"}));
}

TEST_F(Embedded, WaveChunkCutShortCopiesWhatThereIs) {
  std::string chunk = riffChunk("WAVEfmt data");
  // The size field still says 12 while 9 bytes of body remain, so the copy is 17 bytes long with
  // its size field unchanged.
  chunk.resize(chunk.size() - 3);
  FILE* stream = open(chunk, 8);
  CaptureStdout();
  encodeEmbeddedWav("tempfile.wav", stream, Encoder{});
  // The text is not checked, but the capture has to be ended.
  GetCapturedStdout();
  EXPECT_EQ(box_.read("tempfile.wav"), chunk);
}

TEST_F(Embedded, TemporaryFileThatCannotBeMade) {
  // A directory under the temporary file's name makes opening it for writing fail, whatever the
  // user's permissions.
  box_.makeDir("tempfile.raw");
  box_.makeDir("tempfile.wav");
  FILE* stream = open(soundBlock(0xA6, "abc") + riffChunk("WAVE"));
  EXPECT_EXIT(vocInChild(stream), testing::ExitedWithCode(1), "^Can't open file tempfile.raw for writing!\ntempfile.raw: Is a directory\n$");
  // The sound block takes 9 bytes and the RIFF header 8, so this is the start of the chunk's body,
  // where the WAVE copy expects the stream.
  std::fseek(stream, 9 + 8, SEEK_SET);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        encodeEmbeddedWav("tempfile.wav", stream, Encoder{});
      },
      testing::ExitedWithCode(1), "^Can't open file tempfile.wav for writing!\ntempfile.wav: Is a directory\n$");
  EXPECT_TRUE(box_.encoderCalls().empty());
}

}  // namespace
