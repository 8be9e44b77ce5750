// reelpack, run as a black box with the fake oggenc.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "animation.h"
#include "bytes.h"
#include "faults.h"
#include "job_runs.h"
#include "wave.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;
using namespace anim;

namespace {

// The tool takes a file name and two directories: it reads in/a.san, and in/a.flu if there is one,
// and writes its results into out/ under the same stem.
const std::vector<std::string> kArgs = {"a.san", "in", "out"};
// The header chunk's 9 bytes get no pad byte, so the first frame starts at the odd offset 25 and
// its first chunk at 33, the offset that the bounds messages below name.
constexpr uint32_t kHeaderSize = 16 + 9;  // file header and the builder's header chunk
// Bytes of 16-bit stereo sound at 22050 Hz in one frame: 88200 / 10 = 8820 at 10 frames a second.
// At 12 it would be 7350, which splits a 4-byte sample pair, so a frame takes 7352. IACT tracks
// are placed at 12 frames a second and PSAD tracks at 10.
constexpr int64_t kBytesPerFrame12 = 7352;
constexpr int64_t kBytesPerFrame10 = 8820;

// Runs reelpack on in/a.san (and in/a.flu when given) into out/.
// The animation in in/, with its index file when one is given, and out/.
harness::Prepare animationIn(const std::string& animation, const std::string& index = "") {
  // The strings are captured by value because the returned function runs after this call has
  // ended. An empty index stands for no index file, which changes the run: with in/a.flu present
  // the sound stays in the animation and nothing is encoded.
  return [animation, index](Sandbox& box) {
    box.write("in/a.san", animation);
    if (!index.empty()) box.write("in/a.flu", index);
    box.makeDir("out");
  };
}

RunResult runOn(Sandbox& box, const std::string& animation, const std::string& index = "") {
  animationIn(animation, index)(box);
  return box.run("reelpack", kArgs);
}

std::string frameLines(int count) {
  std::string lines;
  for (int f = 0; f < count; ++f) lines += "frame: " + std::to_string(f) + "\n";
  return lines;
}

// Console text, compared byte for byte. A run with sound prints its frame lines, then kTrackSteps
// if there are tracks, then the encoder's own line, and only after that kFixing and kDone.
const std::string kFixing = "Fixing frames header...\ndone.\nFixing anim header...\ndone.\n";
const std::string kDone = "compression done.\n";
const std::string kTrackSteps = "Decompresing tracks files...\nCreating silent wav file...\nMixing tracks into wav file...\n";
const std::string kEncoded = "fake oggenc: out/a.wav -> out/a.ogg\n";

// The "ZFOB" that replaces a frame object whose body (with its pad byte) is `object`.
std::string zfob(const std::string& object) {
  // compressBound gives room for the worst case, and compress2 then sets length to what it used.
  // Level 9 has to match the tool's, since tests compare whole files with these bytes;
  // expectValidZfob checks the format without that dependence. A stream of 13 bytes gets a zero
  // byte, so the size field is 4 + 14 = 18 and the chunk is 26 bytes long.
  uLongf length = compressBound(object.size());
  std::string packed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(object.data()),
            object.size(), 9);
  packed.resize(length);
  if (packed.size() & 1) packed += '\0';
  return ByteWriter().tag("ZFOB").u32be(4 + static_cast<uint32_t>(packed.size()))
      .u32be(static_cast<uint32_t>(object.size())).raw(packed);
}

// Checks a "ZFOB" chunk at `at` on its own terms: the size field counts the
// even stream length L plus 4, U is the even object length, the stream
// inflates to the object, and an odd stream is followed by a zero byte.
// Returns the chunk's length.
size_t expectValidZfob(const std::string& out, size_t at, const std::string& object) {
  EXPECT_EQ(out.substr(at, 4), "ZFOB");
  const uint32_t size = be32At(out, at + 4);
  const uint32_t u = be32At(out, at + 8);
  const uint32_t l = size - 4;
  EXPECT_EQ(l % 2, 0u);
  EXPECT_EQ(u, object.size());
  EXPECT_EQ(u % 2, 0u);
  EXPECT_LE(at + 8 + size, out.size());
  // The 16 spare bytes let a stream that inflates to slightly more than U show up as a wrong
  // length. inflate is given the possible pad byte too but stops at the end of the stream, so
  // total_in is the stream's true length and tells whether the last byte is padding.
  std::string inflated(u + 16, '\0');
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(out.data() + at + 12));
  z.avail_in = l;
  z.next_out = reinterpret_cast<Bytef*>(inflated.data());
  z.avail_out = static_cast<uInt>(inflated.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflated.resize(z.total_out);
  const uLong streamLength = z.total_in;
  inflateEnd(&z);
  EXPECT_EQ(inflated, object);
  EXPECT_EQ(l, streamLength + (streamLength & 1));
  if (streamLength & 1) {
    EXPECT_EQ(out[at + 12 + streamLength], '\0');
  }
  return 8 + size;
}

// Little-endian 16-bit samples.
std::string samples(const std::vector<int>& values) {
  ByteWriter w;
  // The mask turns a negative value into its two's complement: -16 becomes 0xFFF0 and is written
  // as F0 FF.
  for (int v : values) w.u16le(static_cast<uint32_t>(v) & 0xFFFF);
  return w;
}

std::string wavHeader(uint32_t dataSize) { return waveHeader(2, 22050, 16, dataSize); }

// The expected WAV of mixed tracks: silence of the animation's length, and
// tracks added with C's truncating division and clamping.
class ExpectedMix {
 public:
  // The length is given in bytes and held in 16-bit samples, both channels interleaved: 7352 bytes
  // are 3676 samples of silence.
  explicit ExpectedMix(int64_t dataBytes) : data_(static_cast<size_t>(dataBytes / 2)) {}
  void add(int64_t byteOffset, const std::vector<int>& track, int volume) {
    for (size_t i = 0; i < track.size(); ++i) {
      const size_t at = static_cast<size_t>(byteOffset / 2) + i;
      if (at >= data_.size()) return;
      // The volume is applied before the sum, and the sum is clamped after each track, so the
      // order of the add calls can matter once a sample has clipped. 4096 x 128 / 255 gives 2056
      // and -4096 gives -2056, as integer division cuts towards zero.
      data_[at] = std::clamp(data_[at] + track[i] * volume / 255, -32768, 32767);
    }
  }
  std::string wav() const { return wavHeader(static_cast<uint32_t>(2 * data_.size())) + samples(data_); }

 private:
  std::vector<int> data_;
};

// The animation size after the rewrite: A less what the first N frames lost.
uint32_t rewrittenSize(const std::string& input, const std::vector<std::string>& before,
                       const std::vector<std::string>& after) {
  // The size field is adjusted, not computed afresh: bytes after the first N frames are cut from
  // the output yet stay counted, and a field that was off stays off by the same amount. Unsigned
  // arithmetic keeps the result right when frames grow.
  return be32At(input, 4) - static_cast<uint32_t>(join(before).size()) + static_cast<uint32_t>(join(after).size());
}

std::string withoutFrameLines(const std::string& out) {
  std::string rest;
  for (size_t at = 0; at < out.size();) {
    // The last line may lack its newline, as in "error write temp file". find then returns npos,
    // the minimum picks the last byte, and end becomes out.size(), which ends the loop.
    const size_t end = std::min(out.find('\n', at), out.size() - 1) + 1;
    if (out.compare(at, 7, "frame: ") != 0) rest += out.substr(at, end - at);
    at = end;
  }
  return rest;
}

std::vector<int> repeat(int value, size_t count) { return std::vector<int>(count, value); }

// ---------------------------------------------------------------------------
// The rewrite of frames and chunks.

TEST(Reelpack, CompressesTheFirstFrameObjectAndCopiesTheRest) {
  const std::string big(3000, 'x');
  // The third word, 1, sets this chunk apart from sound, where it is 0; a fourth word of 0 then
  // means the direct stream and 1 a track. This chunk and the two-byte IACT below have to be
  // copied as they are.
  const std::string nonAudioIact = ByteWriter().u16le(8).u16le(46).u16le(1).u16le(0).raw("odd").str();
  const std::vector<std::string> frame0 = {chunk("FOBJ", "abcde", 0x77), chunk("FOBJ", "xyz", 0x55),
                                           chunk("NPAL", "pal", 0x66), chunk("IACT", nonAudioIact, 0x44),
                                           chunk("IACT", "ab")};
  const std::vector<std::string> frame1 = {chunk("XPAL", ""), chunk("FOBJ", big)};
  // A third frame in a file whose header announces two: it is neither walked nor written.
  const std::string extra = frame({chunk("FOBJ", "dropped")});
  Sandbox box;
  const std::string input = file(2, {frame(frame0), frame(frame1), extra});
  const RunResult r = runOn(box, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(2) + kFixing + kDone);
  EXPECT_EQ(r.err, "");

  // The odd object is compressed with its pad byte; later chunks keep theirs.
  std::vector<std::string> expected0 = frame0;
  expected0[0] = zfob("abcde\x77");
  std::vector<std::string> expected1 = frame1;
  expected1[1] = zfob(big);
  const std::vector<std::string> before = {frame(frame0), frame(frame1)};
  const std::vector<std::string> after = {frame(expected0), frame(expected1)};
  EXPECT_EQ(box.read("out/a.san"), file(2, after, rewrittenSize(input, before, after)));
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.san"}));
  EXPECT_TRUE(box.encoderCalls().empty());

  const std::string out = box.read("out/a.san");
  expectValidZfob(out, kHeaderSize + 8, "abcde\x77");
  // The second object lies behind the 8-byte header of its frame and the empty XPAL chunk of 8
  // bytes.
  expectValidZfob(out, kHeaderSize + frame(expected0).size() + 8 + 8, big);
}

TEST(Reelpack, FrameObjectsOfManySizesRoundTrip) {
  std::string noise;
  uint32_t seed = 1;
  // The high bits of this generator vary the most; its low bits repeat quickly and would compress.
  // The odd length 4001 tests the pad byte together with data that does not shrink.
  for (int i = 0; i < 4001; ++i) noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  for (const std::string& object : {std::string(), std::string("a"), std::string(64, '\0'), noise}) {
    Sandbox box;
    const RunResult r = runOn(box, file(1, {frame({chunk("FOBJ", object, 0x5A)})}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = box.read("out/a.san");
    const std::string padded = object.size() & 1 ? object + "\x5A" : object;
    const size_t length = expectValidZfob(out, kHeaderSize + 8, padded);
    EXPECT_EQ(kHeaderSize + 8 + length, out.size());
    EXPECT_EQ(be32At(out, kHeaderSize + 4), length) << "frame size follows the chunk";
  }
}

TEST(Reelpack, FrameSizesChangeOnlyWithTheirFrames) {
  std::string noise;
  uint32_t seed = 7;
  for (int i = 0; i < 64; ++i) noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  // Frame 0 keeps a size field that is wrong but untouched, frame 1 grows
  // (its object does not compress), the last frame ends in a cut tag.
  const std::vector<std::string> frames = {frameSized(0xABCD, {chunk("NONE", "1234")}),
                                           frame({chunk("FOBJ", noise)}), frame({chunk("FOBJ", "")})};
  Sandbox box;
  const std::string input = file(3, {frames[0], frames[1], frames[2] + "FR"});
  const RunResult r = runOn(box, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(3) + kFixing + kDone);
  // Frame 0 has no frame object, so its size field 0xABCD is copied as it is; the others get sizes
  // that match their new chunks. An empty object is compressed too. The stray FR is not written
  // but stays counted in the animation's size.
  const std::vector<std::string> expectedFrames = {frames[0], frame({zfob(noise)}), frame({zfob("")})};
  EXPECT_GT(expectedFrames[1].size(), frames[1].size());
  EXPECT_EQ(box.read("out/a.san"), file(3, expectedFrames, rewrittenSize(input, frames, expectedFrames)));
}

TEST(Reelpack, WithoutFramesTheHeaderStandsAlone) {
  Sandbox box;
  // The size 0x12345678 shows that the field is carried over when no frame changes it; the one
  // frame in the file lies past the count of 0 and is dropped.
  const std::string input = file(0, {frame({chunk("FOBJ", "not read")})}, 0x12345678);
  const RunResult r = runOn(box, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kFixing + kDone);
  EXPECT_EQ(box.read("out/a.san"), input.substr(0, kHeaderSize));
}

TEST(Reelpack, WithAnIndexFileAudioStaysAndFramePositionsAreRewritten) {
  const std::vector<std::string> frames = {
      frame({chunk("FOBJ", std::string(100, 'a')), iactStream(std::string(30, '\x01')),
             iactTrack(1, 1, 0, 1, imus(8, 22050, 1) + "abc"), psad(3, 0, 1, 200, 0, saud() + "xy")}),
      frame({chunk("FOBJ", std::string(50, 'b'))}),
      frame({iactStream("q")}),
  };
  ByteWriter index;
  // The index holds a table of 4-byte frame positions at offset 804. The 804 bytes before it and
  // the 9 after it must come through unchanged, which the varying filler makes visible.
  for (int i = 0; i < 804 + 4 * 3 + 9; ++i) index.u8(i * 7 + 3);
  Sandbox box;
  const RunResult r = runOn(box, file(3, frames), index);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(3) + kFixing + "Fixing flu offsets...\ndone.\n" + kDone);
  EXPECT_TRUE(box.encoderCalls().empty());
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.flu", "in/a.san", "out/a.flu", "out/a.san"}));

  std::vector<std::string> expectedFrames = frames;
  expectedFrames[0] = frame({zfob(std::string(100, 'a')), iactStream(std::string(30, '\x01')),
                             iactTrack(1, 1, 0, 1, imus(8, 22050, 1) + "abc"), psad(3, 0, 1, 200, 0, saud() + "xy")});
  expectedFrames[1] = frame({zfob(std::string(50, 'b'))});
  const std::string out = box.read("out/a.san");
  EXPECT_EQ(out.substr(kHeaderSize), join(expectedFrames));

  std::string expectedIndex = index;
  uint32_t position = kHeaderSize;
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(out.substr(position, 4), "FRME");
    // Positions count from the start of the output file and are little-endian, unlike the
    // big-endian chunk sizes: frame 0 gives 25, that is 19 00 00 00.
    expectedIndex.replace(804 + 4 * f, 4, le32(position));
    position += static_cast<uint32_t>(expectedFrames[f].size());
  }
  EXPECT_EQ(box.read("out/a.flu"), expectedIndex);
}

// ---------------------------------------------------------------------------
// The direct stream.

TEST(Reelpack, DecodesTheDirectStreamAcrossChunks) {
  // Block 1: shifts 4 (left) and 2 (right); 0xFF << 4 = -16, escapes taken
  // verbatim, then 1022 pairs of 0x7F << 4 and 0x81 << 2.
  std::string codes1 = "\xFF\x01\x80\x12\x34\x80\xAB\xCD";
  // The 8 bytes above make two pairs, as an escape takes three bytes for one sample; 1022 more
  // make the 1024 pairs of a block, in 2052 code bytes.
  for (int i = 0; i < 1022; ++i) codes1 += "\x7F\x81";
  std::vector<int> decoded1 = {-16, 4, 0x1234, 0xABCD - 0x10000};
  for (int i = 0; i < 1022; ++i) decoded1.insert(decoded1.end(), {127 * 16, -127 * 4});
  // Block 2: no shift, trailing bytes after the last code ignored.
  const std::string codes2 = std::string(2048, '\x02') + "junk";
  const std::string stream =
      directBlock(0x42, codes1) + directBlock(0x00, codes2) + directBlock(0x11, std::string(2048, '\x01')).substr(0, 100);
  // Cut so that block 1 spans chunks 0 and 1, and the length bytes of
  // block 2 are split between chunks 1 and 2; the third block is cut off.
  const size_t cut1 = 1001;
  // One of the two bytes that hold block 2's length falls into chunk 1, so even an incomplete
  // length has to be carried over to the next frame.
  const size_t cut2 = directBlock(0x42, codes1).size() + 1;
  const std::vector<std::string> frames = {
      frame({chunk("FOBJ", "ab"), iactStream(stream.substr(0, cut1), 0x99)}),
      frame({iactStream(stream.substr(cut1, cut2 - cut1)), chunk("KEEP", "k")}),
      frame({iactStream(stream.substr(cut2))}),
  };
  Sandbox box;
  const std::string input = file(3, frames);
  const RunResult r = runOn(box, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(3) + kEncoded + kFixing + kDone);

  // Two complete blocks of 4096 bytes make 8192; the third, of which 100 bytes came, adds nothing
  // and is no error.
  const std::string wav = wavHeader(8192) + samples(decoded1) + samples(repeat(2, 2048));
  EXPECT_EQ(box.read("out/a.wav"), wav);
  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"oggenc", "-q", "0", "out/a.wav"}));
  EXPECT_EQ(calls[0].input, wav);
  EXPECT_EQ(box.read("out/a.ogg"), harness::fakeEncoded("oggenc", wav));
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav"}));

  // The sound chunks are taken out of the animation, while their neighbours stay; the last frame
  // is left as an empty one.
  const std::vector<std::string> expectedFrames = {frame({zfob("ab")}), frame({chunk("KEEP", "k")}), frame({})};
  EXPECT_EQ(box.read("out/a.san"), file(3, expectedFrames, rewrittenSize(input, frames, expectedFrames)));
}

TEST(Reelpack, DirectStreamWithoutACompleteBlockMakesNoWav) {
  Sandbox box;
  // 1000 of the block's 2051 bytes. No WAV is made and no encoder started, yet the sound chunk is
  // still taken out of the animation.
  const std::vector<std::string> frames = {frame({iactStream(directBlock(0, std::string(2048, '\x01')).substr(0, 1000))})};
  const std::string input = file(1, frames);
  const RunResult r = runOn(box, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(1) + kFixing + kDone);
  EXPECT_TRUE(box.encoderCalls().empty());
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.san"}));
  EXPECT_EQ(box.read("out/a.san"), file(1, {frame({})}, rewrittenSize(input, frames, {frame({})})));
}

// ---------------------------------------------------------------------------
// Tracks: capture, decoding, mixing.

struct DecodeCase {
  const char* name;
  uint32_t bits;
  uint32_t rate;
  uint32_t channels;
  std::string raw;
  // The 16-bit samples that the track file holds: left and right in turn at 22050 Hz, whatever the
  // rate and channels of the source.
  std::vector<int> decoded;
};

// 12-bit group 34 12 56: s1 = 0x234 << 4 - 32768, s2 = 0x156 << 4 - 32768.
constexpr int kS1 = 0x2340 - 32768;
// The middle byte 0x12 is shared: its low digit 2 goes above 0x34 for 0x234, its high digit 1
// above 0x56 for 0x156. Scaled, the samples are -23744 and -27296.
constexpr int kS2 = 0x1560 - 32768;

TEST(Reelpack, DecodesTrackFilesInTimeOrder) {
  // An 8-bit byte b becomes (b - 128) x 256, so 0x81 gives 256. Mono repeats a sample for the
  // second channel, and 11025 Hz repeats in time: a stereo pair comes out as 256, -256, 256, -256.
  // A lone last byte there, 0x82, still yields one pair of 512. A 12-bit group needs three bytes,
  // and one or two left over are dropped. 16-bit data gives a zero sample for each byte.
  const DecodeCase cases[] = {
      {"8-bit mono", 8, 22050, 1, "\x80\xFF", {0, 0, 0x7F00, 0x7F00}},
      {"8-bit stereo", 8, 22050, 2, std::string("\x81\x7F\x00", 3), {256, -256, -32768}},
      {"8-bit stereo 11025", 8, 11025, 2, "\x81\x7F\x90\x70\x82",
       {256, -256, 256, -256, 0x1000, -0x1000, 0x1000, -0x1000, 512, 512}},
      {"8-bit mono 11025", 8, 11025, 1, "\x81\x90", {256, 256, 256, 256, 0x1000, 0x1000, 0x1000, 0x1000}},
      {"12-bit stereo", 12, 22050, 2, "\x34\x12\x56\x01", {kS1, kS2}},
      {"12-bit mono", 12, 22050, 1, "\x34\x12\x56", {kS1, kS1, kS2, kS2}},
      {"12-bit stereo 11025", 12, 11025, 2, "\x34\x12\x56", {kS1, kS2, kS1, kS2}},
      {"12-bit mono 11025", 12, 11025, 1, "\x34\x12\x56\x01\x02",
       {kS1, kS1, kS1, kS1, kS2, kS2, kS2, kS2}},
      {"16-bit stands as silence", 16, 22050, 1, "\x12\x34\x56", {0, 0, 0}},
  };
  for (const DecodeCase& c : cases) {
    const std::string animation =
        file(1, {frame({iactTrack(2, 7, 0, 1, imus(c.bits, c.rate, c.channels) + c.raw)})});
    harness::expectRun("reelpack", {.name = c.name, .prepare = animationIn(animation), .args = kArgs, .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         // The name is made of the start frame in four digits and a three-digit
                         // track number, here flags 2 times 100 plus track 7. The file holds the
                         // samples before the volume is applied; the mix takes them at 127.
                         EXPECT_EQ(box.read("out/a_0000_207.tmp"), samples(c.decoded));
                         ExpectedMix mix(kBytesPerFrame12);
                         mix.add(0, c.decoded, 127);
                         EXPECT_EQ(box.read("out/a.wav"), mix.wav());
                       });
  }
}

TEST(Reelpack, ReadsBothTrackHeaderKinds) {
  const ImusExtras variants[] = {{}, {2, false, false, false}, {1, true, true, true}, {0, true, false, false},
                                 {0, false, false, true}};
  // The samples have to be found whatever optional parts the header has. Two chunks are announced
  // and one comes, in frame 1, so the file's name carries 0001.
  for (const ImusExtras& extras : variants) {
    Sandbox box;
    const RunResult r = runOn(box, file(2, {frame({}), frame({iactTrack(3, 2, 0, 2, imus(8, 22050, 2, extras) + "\x90\x70"),
                                                              chunk("KEEP", "")})}));
    EXPECT_EQ(r.status, 0) << extras.textsBefore << r.err;
    EXPECT_EQ(box.read("out/a_0001_302.tmp"), samples({0x1000, -0x1000})) << extras.textsBefore;
  }
  // "SAUD" with an odd "STRK" body skipped by its size, and a second chunk
  // in the next frame; "PSAD" tracks are 8-bit mono at 22050 Hz.
  Sandbox box;
  // The two chunks of track 7 end up in one file named after frame 2, where the track started:
  // 0x81 gives 256 twice, then 0x82 and 0x83 give 512 and 768 twice each.
  const RunResult r = runOn(box, file(4, {frame({}), frame({}), frame({psad(7, 0, 2, 255, 0, saud("odd") + "\x81")}),
                                          frame({psad(7, 1, 2, 255, 0, "\x82\x83")})}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(4) + kTrackSteps + kEncoded + kFixing + kDone);
  EXPECT_EQ(box.read("out/a_0002_007.tmp"), samples({256, 256, 512, 512, 768, 768}));
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav",
                                                        "out/a_0002_007.tmp"}));
}

TEST(Reelpack, TrackFlagsChooseTrackNumberAndVolume) {
  struct Case {
    uint16_t flags;
    const char* file;
    int volume;
  };
  // Flags 1 and 3 stand in front of the track number themselves and play at 127. From 100, 200 and
  // 300 up the prefix is 4, 5 and 6, and the volume is twice the offset: 130 gives 2 x 30 = 60 and
  // 163 gives 126.
  const Case cases[] = {{1, "out/a_0000_105.tmp", 127},   {3, "out/a_0000_305.tmp", 127},
                        {100, "out/a_0000_405.tmp", 0},   {130, "out/a_0000_405.tmp", 60},
                        {163, "out/a_0000_405.tmp", 126}, {200, "out/a_0000_505.tmp", 0},
                        {263, "out/a_0000_505.tmp", 126}, {300, "out/a_0000_605.tmp", 0},
                        {363, "out/a_0000_605.tmp", 126}};
  const auto flagged = [](uint16_t flags) {
    return animationIn(file(1, {frame({iactTrack(flags, 5, 0, 1, imus(8, 22050, 1) + "\xC0")})}));
  };
  for (const Case& c : cases) {
    harness::expectRun("reelpack",
                       {.name = std::to_string(c.flags), .prepare = flagged(c.flags), .args = kArgs, .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         EXPECT_TRUE(box.exists(c.file));
                         ExpectedMix mix(kBytesPerFrame12);
                         mix.add(0, {0x4000, 0x4000}, c.volume);
                         EXPECT_EQ(box.read("out/a.wav"), mix.wav());
                       });
  }
  // Values just outside the accepted ranges 100 to 163, 200 to 263 and 300 to 363, and 4, just
  // above the small ones. The run ends in its first frame, before the mixing.
  for (const uint16_t flags : {4, 99, 164, 199, 264, 299, 364}) {
    harness::expectRun("reelpack", {.name = std::to_string(flags),
                                    .prepare = flagged(flags),
                                    .args = kArgs,
                                    .out = frameLines(1) + "bad track_flags: " + std::to_string(flags) + "\n",
                                    .status = 1});
  }
}

TEST(Reelpack, PlacesTracksAtTheirStartFrame) {
  struct Case {
    const char* name;
    std::string trackChunk;
    int64_t bytesPerFrame;
    int volume;
    std::vector<int> decoded;
  };
  const Case cases[] = {
      {"IACT at 12 fps", iactTrack(1, 1, 0, 1, imus(8, 22050, 2) + "\xC0\x40"), kBytesPerFrame12, 127,
       {0x4000, -0x4000}},
      {"PSAD at 10 fps", psad(1, 0, 1, 255, 0, saud() + "\xC0\x40"), kBytesPerFrame10, 255,
       {0x4000, 0x4000, -0x4000, -0x4000}},
  };
  for (const Case& c : cases) {
    // The track starts in frame 3 of 5, so its samples begin 3 x 7352 = 22056 bytes into the sound
    // in the first row and 3 x 8820 = 26460 in the second, with silence before and after.
    std::vector<std::string> frames(5, frame({}));
    frames[3] = frame({chunk("FOBJ", "o"), c.trackChunk});
    const std::string input = file(5, frames);
    harness::expectRun("reelpack",
                       {.name = c.name,
                        .prepare = animationIn(input),
                        .args = kArgs,
                        .out = frameLines(5) + kTrackSteps + kEncoded + kFixing + kDone,
                        .status = 0},
                       [&](Sandbox& box, const RunResult&) {
                         // Both channels take the volume: 16384 x 127 / 255 truncates to 8159.
                         ExpectedMix mix(5 * c.bytesPerFrame);
                         mix.add(3 * c.bytesPerFrame, c.decoded, c.volume);
                         const std::string wav = mix.wav();
                         EXPECT_EQ(wav.size(), 44 + 5 * c.bytesPerFrame);
                         EXPECT_EQ(box.read("out/a.wav"), wav);
                         EXPECT_EQ(box.encoderCalls().at(0).input, wav);

                         std::vector<std::string> after = frames;
                         // The object's pad byte is zero here, and the explicit length keeps it in
                         // the string. The track chunk is gone from the frame.
                         after[3] = frame({zfob(std::string("o\0", 2))});
                         EXPECT_EQ(box.read("out/a.san"), file(5, after, rewrittenSize(input, frames, after)));
                       });
  }
}

TEST(Reelpack, MixesVolumesPerChunkAndClamps) {
  // Two loud tracks start in frame 0 (two slots, two files); a third has
  // volumes 255, 0 and 128 in its three chunks.
  const std::vector<std::string> frames = {
      frame({psad(1, 0, 2, 255, 0, saud() + std::string("\xFF\x00", 2)),
             psad(2, 0, 1, 255, 0, saud() + std::string("\xFF\x00", 2)),
             psad(3, 0, 3, 255, 0, saud() + "\x90")}),
      frame({psad(1, 1, 2, 255, 0, "\x90"), psad(3, 1, 3, 0, 0, "\x90")}),
      frame({psad(3, 2, 3, 128, 0, "\x90\x70")}),
  };
  Sandbox box;
  const RunResult r = runOn(box, file(3, frames));
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectedMix mix(3 * kBytesPerFrame10);
  // The chunks of a track follow each other without a gap, whatever frame they came in: the second
  // chunk of track 3, from frame 1, is mixed at byte 4 and not at 8820, since one mono byte makes
  // 4 bytes of sound. This is also why track 1 can be added here as a single run of samples.
  mix.add(0, {0x7F00, 0x7F00, -32768, -32768, 0x1000, 0x1000}, 255);
  mix.add(0, {0x7F00, 0x7F00, -32768, -32768}, 255);
  mix.add(0, {0x1000, 0x1000}, 255);
  mix.add(4, {0x1000, 0x1000}, 0);
  mix.add(8, {0x1000, 0x1000, -0x1000, -0x1000}, 128);
  const std::string wav = box.read("out/a.wav");
  EXPECT_EQ(wav, mix.wav());
  // 32512 + 32512 clips to 32767 and stays there when track 3 adds 4096. In the third pair, volume
  // 128 turns 4096 into 2056, on top of track 1's 4096 at full volume.
  EXPECT_EQ(wav.substr(44, 16), samples({32767, 32767, -32768, -32768, 0x1000 + 2056, 0x1000 + 2056, -2056, -2056}));
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.ogg", "out/a.san", "out/a.wav",
                                                        "out/a_0000_001.tmp", "out/a_0000_002.tmp",
                                                        "out/a_0000_003.tmp"}));
}

TEST(Reelpack, ATrackNumberMayStartAgainInALaterFrame) {
  Sandbox box;
  // Track 6 announces one chunk and is complete with it, so its number may start again in frame 1;
  // the start frame in the file name keeps the two recordings apart. Within a single frame a
  // restart is refused, as both would use one name.
  const RunResult r = runOn(box, file(2, {frame({psad(6, 0, 1, 255, 0, saud() + "\x90")}),
                                          frame({psad(6, 0, 1, 255, 0, saud() + "\x70")})}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(box.read("out/a_0000_006.tmp"), samples({0x1000, 0x1000}));
  EXPECT_EQ(box.read("out/a_0001_006.tmp"), samples({-0x1000, -0x1000}));
  ExpectedMix mix(2 * kBytesPerFrame10);
  mix.add(0, {0x1000, 0x1000}, 255);
  mix.add(kBytesPerFrame10, {-0x1000, -0x1000}, 255);
  EXPECT_EQ(box.read("out/a.wav"), mix.wav());
}

TEST(Reelpack, StopsMixingATrackAtAnEmptyChunk) {
  // Chunk 1 of 3 is empty. The mixing of the track stops there with a warning, and chunk 2 is not
  // heard although it has data; the run still succeeds.
  const std::vector<std::string> frames = {frame({psad(4, 0, 3, 255, 0, saud() + "\x90")}),
                                           frame({psad(4, 1, 3, 255, 0, "")}),
                                           frame({psad(4, 2, 3, 255, 0, "\x90")})};
  Sandbox box;
  const RunResult r = runOn(box, file(3, frames));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, frameLines(3) + kTrackSteps + "warning: 0 length sound frame!\n" + kEncoded + kFixing + kDone);
  ExpectedMix mix(3 * kBytesPerFrame10);
  mix.add(0, {0x1000, 0x1000}, 255);
  EXPECT_EQ(box.read("out/a.wav"), mix.wav());
}

TEST(Reelpack, TrackDataPastTheEndOfTheAnimationIsLeftOut) {
  // 8-bit stereo 11025 Hz: each raw byte gives 4 bytes; 2000 bytes give more
  // than the last frame's 7352.
  const std::string raw(2000, '\xA0');
  Sandbox box;
  const RunResult r = runOn(box, file(2, {frame({}), frame({iactTrack(1, 1, 0, 1, imus(8, 11025, 2) + raw)})}));
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectedMix mix(2 * kBytesPerFrame12);
  mix.add(kBytesPerFrame12, repeat(0x2000, 4000), 127);
  const std::string wav = box.read("out/a.wav");
  // The track makes 2000 x 4 = 8000 bytes against the 7352 that are left: the last 648 are missing
  // from the WAV, whose length stays two frames, while the track file keeps them.
  EXPECT_EQ(wav.size(), 44 + 2 * kBytesPerFrame12);
  EXPECT_EQ(wav, mix.wav());
  EXPECT_EQ(box.read("out/a_0001_101.tmp").size(), 8000u);
}

TEST(Reelpack, ATrackWithoutItsLastChunkIsMixedWithWhatCame) {
  Sandbox box;
  // One chunk of the five announced comes. Its samples are written and mixed, and the missing next
  // chunk gives the same warning as an empty one.
  const RunResult r = runOn(box, file(1, {frame({psad(9, 0, 5, 255, 0, saud() + "\x90\x70")})}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(box.read("out/a_0000_009.tmp"), samples({0x1000, 0x1000, -0x1000, -0x1000}));
  EXPECT_EQ(r.out, frameLines(1) + kTrackSteps + "warning: 0 length sound frame!\n" + kEncoded + kFixing + kDone);
}

TEST(Reelpack, EncoderFailureEndsTheRun) {
  Sandbox box;
  box.setEnv("FAKE_ENCODER_FAIL", "1");
  const RunResult r = runOn(box, file(1, {frame({psad(1, 0, 1, 255, 0, saud() + "\x90")})}));
  // The encoder runs before the frame headers are fixed, so the console stops without kFixing. The
  // command line is reported on standard output and the encoder's status on standard error; the
  // run itself ends with 255.
  EXPECT_EQ(r.out, frameLines(1) + kTrackSteps +
                       "Got error from encoder. (check your parameters)\n"
                       "Encoder Commandline: oggenc -q 0 out/a.wav\n");
  EXPECT_EQ(r.err, "fake oggenc: failing as asked\noggenc ended with status 1\n");
  EXPECT_EQ(r.status, 255);
  // The WAV stays; the animation, not yet complete, does not, nor does the
  // track file of a run that failed.
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.wav"}));
}

// oggenc writes the sound under its final name: an encoder that breaks off
// leaves the sound of an earlier run as it was.
TEST(Reelpack, AnEarlierSoundStaysWhenItsEncoderBreaksOff) {
  Sandbox box;
  box.write("out/a.ogg", "an earlier sound");
  box.setEnv("FAKE_ENCODER_PARTIAL", "1");
  const RunResult r = runOn(box, file(1, {frame({psad(1, 0, 1, 255, 0, saud() + "\x90")})}));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"in/a.san", "out/a.ogg", "out/a.wav"}));
  EXPECT_EQ(box.read("out/a.ogg"), "an earlier sound");
}

// ---------------------------------------------------------------------------
// Failures.

struct FailureCase {
  const char* name;
  std::string animation;
  std::string out;  // less the frame lines
  std::string err;
  int status;
};

// The frame lines are taken out before comparing, so a row does not have to say in which frame its
// run ends. For that reason out is checked in the callback and not handed to expectRun.
void expectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    harness::expectRun(
        "reelpack",
        {.name = c.name, .prepare = animationIn(c.animation), .args = kArgs, .err = c.err, .status = c.status},
        [&c](Sandbox&, const RunResult& r) { EXPECT_EQ(withoutFrameLines(r.out), c.out); });
  }
}

std::string failed(const std::string& check) { return "ERROR: failed check: " + check + "!\n"; }

// One frame with the given chunks; IACT chunks are passed through it as well.
std::string psadFile(const std::vector<std::string>& chunks) { return file(1, {frame(chunks)}); }

TEST(Reelpack, RefusesBrokenFramesAndTracks) {
  const std::string first = saud() + "\x90";
  // Tags are replaced by others of the same length, so the offsets behind them still hold. In a
  // track header MAP stands at 8 and FRMT at 16, and DATA begins 8 bytes before the end; SDAT
  // begins 9 before, as first ends in one sample byte. The 20-byte object makes the lone frame 36
  // bytes long, room for three frame headers of 8, so that run gets past the check of the frame
  // count and fails on the missing tag.
  expectFailures({
      {"no FRME", file(1, {ByteWriter().tag("FRMX").u32be(0)}), "", failed("tag == 'FRME'"), 1},
      {"ends before N frames", file(3, {frame({chunk("FOBJ", std::string(20, 'f'))})}), "",
       failed("tag == 'FRME'"), 1},
      {"PSAD track 0", psadFile({psad(0, 0, 1, 255, 0, first)}), "", failed("audioTrack"), 1},
      {"never started", psadFile({psad(6, 1, 2, 255, 0, "\x90")}), "", failed("audioTrack"), 1},
      {"already closed", psadFile({psad(6, 0, 1, 255, 0, first), psad(6, 1, 1, 255, 0, "\x90")}), "",
       failed("audioTrack"), 1},
      {"iMUS", psadFile({iactTrack(1, 1, 0, 1, "XMUS" + imus(8, 22050, 1).substr(4))}), "", failed("tag == 'iMUS'"), 1},
      {"MAP", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1).replace(8, 4, "MAPS"))}), "", failed("tag == 'MAP '"), 1},
      {"FRMT", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1).replace(16, 4, "FRMX"))}), "",
       failed("tag == 'FRMT'"), 1},
      {"REGN", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1, {3}))}), "", failed("tag == 'REGN'"), 1},
      {"DATA", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1).replace(imus(8, 22050, 1).size() - 8, 4, "DATX"))}),
       "", failed("tag == 'DATA'"), 1},
      {"SAUD", psadFile({psad(1, 0, 1, 255, 0, "SAUX" + first.substr(4))}), "", failed("tag == 'SAUD'"), 1},
      {"STRK", psadFile({psad(1, 0, 1, 255, 0, std::string(first).replace(8, 4, "STRX"))}), "",
       failed("tag == 'STRK'"), 1},
      {"SDAT", psadFile({psad(1, 0, 1, 255, 0, std::string(first).replace(first.size() - 9, 4, "SDAX"))}), "",
       failed("tag == 'SDAT'"), 1},
  });
}

TEST(Reelpack, RefusesWhatTheTracksHaveNoRoomFor) {
  const std::string first = saud() + "\x90";
  std::vector<std::string> many;
  // One track more than the 150 slots. Each is complete with its single chunk and the run is still
  // refused, so a finished track does not give its slot back.
  for (int t = 1; t <= 151; ++t) many.push_back(psad(static_cast<uint16_t>(t), 0, 1, 255, 0, first));
  // An index has to be below the announced count, so a count of 0 refuses even index 0, and a
  // count of 2 refuses index 2. Direct stream and tracks exclude each other in both orders, also
  // when the stream chunk carries no data.
  expectFailures({
      {"no chunks announced", psadFile({psad(1, 0, 0, 255, 0, first)}), "",
       failed("chunk index 0 of track 1 is not below its chunk count 0"), 1},
      {"index past the count", psadFile({iactTrack(1, 2, 0, 2, imus(8, 22050, 1)), iactTrack(1, 2, 2, 2, "ab")}), "",
       failed("chunk index 2 of track 102 is not below its chunk count 2"), 1},
      {"150 slots", psadFile(many), "", failed("audioTrack"), 1},
      {"a track number restarting in its frame",
       psadFile({psad(6, 0, 1, 255, 0, first), psad(6, 0, 1, 255, 0, first)}), "",
       failed("track 6 starts a second time in frame 0, where its temporary file is taken"), 1},
      {"direct stream, then a track", psadFile({iactStream(""), psad(1, 0, 1, 255, 0, first)}), "",
       failed("the animation holds both direct-stream and track audio"), 1},
      {"a track, then the direct stream", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1)), iactStream("")}), "",
       failed("the animation holds both direct-stream and track audio"), 1},
  });
}

TEST(Reelpack, RefusesChunksOutsideTheirBounds) {
  // Ten bytes: enough words to be taken for a track chunk, not enough for the fields that such a
  // chunk needs. The IACT of two bytes in an earlier test is copied instead of refused.
  const std::string shortIact = chunk("IACT", ByteWriter().u16le(8).u16le(46).u16le(0).u16le(1).u16le(1).str());
  // A block's length counts its shift byte and its codes. 4095 is one above the limit; 2048 leaves
  // 2047 codes where 1024 pairs need at least 2048.
  const std::string oversized = ByteWriter().u16be(4095).u8(0).zeros(4094);
  const std::string shortBlock = ByteWriter().u16be(2048).u8(0).fill(2047, 1);
  ByteWriter cutHeader;
  cutHeader.tag("ANIM").u32be(0).tag("AHDR").u32be(100).u16be(0).u16le(0).u16be(0);
  // Offset 33 is the 25 header bytes plus a frame header of 8. With two of the four size bytes
  // present the size reads as 0xFFFFFFFF, which the bounds check refuses. Byte 12 of the SAUD data
  // is the size field of STRK, raised to 100. Two empty frames and a third with 7 bytes behind it
  // make 31, one less than four frame headers take.
  expectFailures({
      {"chunk past the end", file(1, {frame({ByteWriter().tag("FOBJ").u32be(11).raw("short")})}), "",
       failed("the FOBJ chunk of 11 bytes at offset 33 runs past the end of the file"), 1},
      {"cut size field", file(1, {frame({}) + "XPALab"}), "",
       failed("the XPAL chunk of 4294967295 bytes at offset 33 runs past the end of the file"), 1},
      {"IACT audio without its fields", psadFile({shortIact}), "",
       failed("the IACT track chunk runs past the end of its chunk"), 1},
      {"direct stream without its fields", psadFile({chunk("IACT", ByteWriter().u16le(8).u16le(46).u16le(0).u16le(0).zeros(9))}),
       "", failed("the IACT audio chunk runs past the end of its chunk"), 1},
      {"PSAD without its fields", psadFile({chunk("PSAD", "123456789")}), "",
       failed("the PSAD chunk runs past the end of its chunk"), 1},
      {"iMUS header cut", psadFile({iactTrack(1, 1, 0, 1, imus(8, 22050, 1).substr(0, 40))}), "",
       failed("the IACT track chunk runs past the end of its chunk"), 1},
      {"STRK past its chunk", psadFile({psad(1, 0, 1, 255, 0, saud(std::string(3, 's')).replace(12, 4, be32(100)))}),
       "", failed("the PSAD chunk runs past the end of its chunk"), 1},
      {"block too long", psadFile({iactStream(oversized)}), "",
       failed("a direct-stream block of 4095 bytes is longer than the 4094 bytes a block can hold"), 1},
      {"block too short", psadFile({iactStream(shortBlock)}), "",
       failed("a direct-stream block of 2048 bytes ends before the codes of its 1024 sample pairs"), 1},
      {"header chunk too short", ByteWriter().tag("ANIM").u32be(0).tag("AHDR").u32be(5).u16be(0).u16le(0).u16be(0),
       "", failed("the header chunk of 5 bytes is too short for its 6 bytes of fields"), 1},
      {"header chunk past the end", cutHeader, "", failed("the header chunk of 100 bytes runs past the end of the file"),
       1},
      {"frame count past the end", file(4, {frame({}), frame({}), frame({}) + "1234567"}), "",
       failed("4 frames do not fit in the 31 bytes after the header"), 1},
  });
}

TEST(Reelpack, FailureRowsOfFilesAndArguments) {
  const std::string plain = file(1, {frame({chunk("FOBJ", "o")})});
  const std::string tracked = file(1, {frame({psad(1, 0, 1, 255, 0, saud() + "\x90")})});
  const std::string streamed = file(1, {frame({iactStream(directBlock(0, std::string(2048, '\x01')))})});
  const auto put = [](const std::string& animation) {
    return [animation](Sandbox& b) {
      b.write("in/a.san", animation);
      b.makeDir("out");
    };
  };
  const std::string kUsage = "\nUsage: reelpack <inputfile> <inputdir> <outputdir>\n" + usageTail("reelpack");
  // Usage goes to standard output with status 2. An animation or index that cannot be opened or
  // written ends with 255, a sound file with 1. What follows the name's last dot is replaced, so a
  // and a.san mean one file and a.x.san another. --jobs is an option only in front of the names:
  // there the next word is taken as the count, which makes a.san a wrong number, while 0 and
  // 100000 are accepted. A file from makeFullDevice opens but has no space, so the failure comes
  // at writing.
  const harness::ToolCase cases[] = {
      {.name = "no arguments", .out = kUsage, .err = "", .status = 2},
      {.name = "two arguments", .prepare = put(plain), .args = {"a.san", "in"}, .out = kUsage, .err = "", .status = 2},
      {.name = "no input",
       .prepare = [](Sandbox& b) { b.makeDir("in"), b.makeDir("out"); },
       .args = kArgs,
       .out = "Cannot open file: in/a.san\n",
       .err = "in/a.san: No such file or directory\n",
       .status = 255},
      {.name = "no output directory",
       .prepare = [&](Sandbox& b) { b.write("in/a.san", plain); },
       .args = kArgs,
       .out = "Cannot open file: out/a.san\n",
       .err = "out/a.san: No such file or directory\n",
       .status = 255},
      {.name = "index output",
       .prepare = [&](Sandbox& b) { put(plain)(b), b.write("in/a.flu", "i"), b.makeDir("out/a.flu"); },
       .args = kArgs,
       .out = "Cannot open file: out/a.flu\n",
       .err = "out/a.flu: Is a directory\n",
       .status = 255},
      {.name = "track file",
       .prepare = [&](Sandbox& b) { put(tracked)(b), b.makeDir("out/a_0000_001.tmp"); },
       .args = kArgs,
       .out = "frame: 0\nerror write temp file",
       .err = "out/a_0000_001.tmp: Is a directory\n",
       .status = 1},
      {.name = "direct-stream wav",
       .prepare = [&](Sandbox& b) { put(streamed)(b), b.makeDir("out/a.wav"); },
       .args = kArgs,
       .out = "frame: 0\nerror write temp wave file",
       .err = "",
       .status = 1},
      {.name = "direct-stream wav not written",
       .prepare = [&](Sandbox& b) { put(streamed)(b), b.makeFullDevice("out/a.wav"); },
       .args = kArgs,
       .out = "frame: 0\nerror write temp wave file",
       .err = "",
       .status = 1},
      {.name = "output not written",
       .prepare = [&](Sandbox& b) { put(plain)(b), b.makeFullDevice("out/a.san"); },
       .args = kArgs,
       .out = frameLines(1) + kFixing + "Cannot write file: out/a.san\n",
       .err = "out/a.san: No space left on device\n",
       .status = 255},
      {.name = "mixing wav",
       .prepare = [&](Sandbox& b) { put(tracked)(b), b.makeDir("out/a.wav"); },
       .args = kArgs,
       .out = "frame: 0\nDecompresing tracks files...\n",
       .err = failed("wavFile"),
       .status = 1},
      {.name = "name without extension",
       .prepare = [&](Sandbox& b) { put(plain)(b); },
       .args = {"a", "in", "out", "ignored"},
       .out = frameLines(1) + kFixing + kDone,
       .err = "",
       .status = 0},
      {.name = "name up to its last dot",
       .prepare = [&](Sandbox& b) { put(plain)(b); },
       .args = {"a.x.san", "in", "out"},
       .out = "Cannot open file: in/a.x.san\n",
       .err = "in/a.x.san: No such file or directory\n",
       .status = 255},
      {.name = "jobs without a count",
       .prepare = put(plain),
       .args = {"--jobs"},
       .out = kUsage,
       .err = "",
       .status = 2},
      {.name = "jobs count not a number",
       .prepare = put(plain),
       .args = {"--jobs", "2x", "a.san", "in", "out"},
       .out = kUsage,
       .err = "",
       .status = 2},
      {.name = "jobs count missing",
       .prepare = put(plain),
       .args = {"--jobs", "a.san", "in", "out"},
       .out = kUsage,
       .err = "",
       .status = 2},
      {.name = "jobs and two arguments",
       .prepare = put(plain),
       .args = {"--jobs", "4", "a.san", "in"},
       .out = kUsage,
       .err = "",
       .status = 2},
      {.name = "jobs one a processor",
       .prepare = put(plain),
       .args = {"--jobs", "0", "a.san", "in", "out"},
       .out = frameLines(1) + kFixing + kDone,
       .err = "",
       .status = 0},
      {.name = "jobs above the limit",
       .prepare = put(plain),
       .args = {"--jobs", "100000", "a", "in", "out", "ignored"},
       .out = frameLines(1) + kFixing + kDone,
       .err = "",
       .status = 0},
      {.name = "jobs after the arguments are ignored",
       .prepare = put(plain),
       .args = {"a.san", "in", "out", "--jobs", "x"},
       .out = frameLines(1) + kFixing + kDone,
       .err = "",
       .status = 0},
  };
  harness::expectRuns("reelpack", cases);
}

TEST(Reelpack, RefusesToWriteIntoTheInputDirectory) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::function<void(Sandbox&)> link = nullptr;
  };
  // Directories have to be compared by what they lead to and not by spelling, and the output files
  // as well: in the last row out/ is another directory, but its a.flu leads back to the input's
  // index.
  const Case cases[] = {
      {"same spelling", {"a.san", "in", "in"}, "The output directory in is the input directory in\n"},
      {"other spelling", {"a.san", "in", "./in/"}, "The output directory ./in/ is the input directory in\n"},
      {"through a link", {"a.san", "in", "link"}, "The output directory link is the input directory in\n",
       [](Sandbox& box) { box.makeLink("in", "link"); }},
      {"linked file", {"a.san", "in", "out"}, "The output files in out would overwrite the input files\n",
       [](Sandbox& box) { box.makeLink("../in/a.flu", "out/a.flu"); }},
  };
  const std::string input = file(1, {frame({chunk("FOBJ", "o")})});
  for (const Case& c : cases) {
    harness::Files before;
    const auto prepare = [&](Sandbox& box) {
      box.write("in/a.san", input);
      box.write("in/a.flu", std::string(900, 'i'));
      box.makeDir("out");
      if (c.link) c.link(box);
      // Taken after the links are made, so that the comparison after the run shows whether the
      // refusal came before the first write.
      before = box.files();
    };
    harness::expectRun("reelpack", {.name = c.name, .prepare = prepare, .args = c.args, .out = c.out, .status = 1},
                       [&before](Sandbox& box, const RunResult&) { EXPECT_EQ(box.files(), before); });
  }
}

// ---------------------------------------------------------------------------
// Several jobs: frame objects deflated on worker threads.

// A frame object like a picture with noise, large enough that deflating it
// takes a while: later frames are walked while earlier ones are deflated.
std::string busyObject(int f) {
  // The length 9000 + f makes even and odd objects alternate, and the seed differs from frame to
  // frame, so a result put into the wrong frame would show.
  std::string bytes(9000 + static_cast<size_t>(f), '\0');
  uint32_t seed = static_cast<uint32_t>(f) * 2654435761u + 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    // A slow ramp that repeats after 97 bytes, with two noisy low bits: the ramp compresses and
    // the noise does not.
    bytes[i] = static_cast<char>(((i % 97 + static_cast<size_t>(f)) / 8) * 4 + ((seed >> 16) & 3));
  }
  return bytes;
}

// `count` frames of many shapes: with and without a frame object, with
// chunks before and after it, odd and even; `audio` adds each frame's sound.
std::string busyAnimation(int count, const std::function<std::vector<std::string>(int)>& audio) {
  std::vector<std::string> frames;
  for (int f = 0; f < count; ++f) {
    std::vector<std::string> chunks;
    // Of 30 frames, 10 and 17 have no frame object at all; 3 and 24 lack the large one, so their
    // small object is the first and is the one compressed. In the other multiples of three it
    // comes second and is copied.
    if (f % 2) chunks.push_back(chunk("XPAL", "pal", 0x31));
    if (f % 7 != 3) chunks.push_back(chunk("FOBJ", busyObject(f), 0x42));
    if (f % 3 == 0) chunks.push_back(chunk("FOBJ", "second"));
    for (const std::string& a : audio(f)) chunks.push_back(a);
    frames.push_back(frame(chunks));
  }
  return file(static_cast<uint16_t>(count), frames);
}

constexpr int kBusyFrames = 30;

std::vector<std::string> noSound(int) { return {}; }

// A PSAD track through every frame, and an IACT track from frame 9 to 12.
std::vector<std::string> trackSound(int f) {
  // The header goes with chunk 0; later chunks carry bare samples. The IACT track uses indexes 0
  // to 3 of 4 in frames 9 to 12, so two tracks are open at once there.
  std::vector<std::string> chunks = {
      psad(1, static_cast<uint16_t>(f), kBusyFrames, 200, 0, (f == 0 ? saud() : "") + tone(440, 300 * f, 300))};
  if (f >= 9 && f <= 12) {
    const uint16_t index = static_cast<uint16_t>(f - 9);
    chunks.push_back(iactTrack(1, 2, index, 4, (index == 0 ? imus(8, 22050, 2) : "") + tone(660, 400 * f, 401)));
  }
  return chunks;
}

// One block of the direct stream per frame.
std::vector<std::string> directSound(int f) {
  // The shift byte is f % 16, so the left channel is not shifted and the right one by up to 15
  // bits. The codes equal f, which stays below 30, and so do not hit the escape 0x80.
  return {iactStream(directBlock(static_cast<uint8_t>(f % 16), std::string(2048, static_cast<char>(f))))};
}

std::string busyIndex() {
  ByteWriter index;
  for (int i = 0; i < 804 + 4 * kBusyFrames + 5; ++i) index.u8(i * 3 + 1);
  return index;
}

std::vector<std::string> withJobs(const std::string& jobs, const std::vector<std::string>& args) {
  // The option has to come first; behind the three names it would be ignored, and the comparison
  // of job counts would prove nothing.
  std::vector<std::string> all = {"--jobs", jobs};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

TEST(Reelpack, SeveralJobsWriteTheFilesAndConsoleOfARunOfOne) {
  struct Case {
    const char* name;
    std::string animation;
    std::string index;
  };
  const Case cases[] = {
      {"frames only", busyAnimation(kBusyFrames, noSound), ""},
      {"sound tracks", busyAnimation(kBusyFrames, trackSound), ""},
      {"direct stream", busyAnimation(kBusyFrames, directSound), ""},
      {"index file with sound kept", busyAnimation(kBusyFrames, trackSound), busyIndex()},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      box.write("in/a.san", c.animation);
      if (!c.index.empty()) box.write("in/a.flu", c.index);
      box.makeDir("out");
    };
    const jobruns::Run one = jobruns::run("reelpack", kArgs, prepare);
    // Stops here because two runs that fail alike would compare as equal.
    ASSERT_EQ(one.result.status, 0) << c.name << one.result.err;
    for (const char* jobs : {"1", "2", "4", "8"}) {
      jobruns::expectSameRun(one, jobruns::run("reelpack", withJobs(jobs, kArgs), prepare),
                             std::string(c.name) + ", --jobs " + jobs);
    }
  }
}

// A run that stops in frame 20, while the frames before it are deflated,
// leaves the console, status and files of a run of one: the frames before
// it whole, and the stopped frame as far as it was walked.
TEST(Reelpack, SeveralJobsStopWhereARunOfOneStops) {
  // The first 20 frames are silent. Frame 20 has its frame object in front of the sound, so a
  // failure in its sound comes after the object has been walked.
  const auto from20 = [](const std::function<std::vector<std::string>(int)>& audio) {
    return busyAnimation(kBusyFrames, [audio](int f) { return f < 20 ? std::vector<std::string>() : audio(f); });
  };
  const auto lateTrack = [](int f) {
    return std::vector<std::string>{
        psad(2, static_cast<uint16_t>(f - 20), 10, 255, 0, (f == 20 ? saud() : "") + "\x90")};
  };
  // Twenty frames under a header that promises thirty. Offset 18 is the 16 bytes of file and chunk
  // headers plus 2, and the count is little-endian. The line for frame 20 is printed before its
  // tag is found missing, hence 21 lines in the table.
  std::string cut = busyAnimation(20, noSound);
  cut.replace(18, 2, le16(kBusyFrames));  // the frame count of the header chunk
  struct Case {
    const char* name;
    std::string animation;
    std::function<void(Sandbox&)> prepare;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"a track chunk of no open track after the frame object",
       from20([](int) { return std::vector<std::string>{psad(6, 1, 2, 255, 0, "\x90")}; }), nullptr,
       frameLines(21), failed("audioTrack")},
      {"an animation that ends before its frame count", cut, nullptr, frameLines(21), failed("tag == 'FRME'")},
      {"a track file that cannot be written", from20(lateTrack), [](Sandbox& b) { b.makeDir("out/a_0020_002.tmp"); },
       frameLines(21) + "error write temp file", "out/a_0020_002.tmp: Is a directory\n"},
      {"a WAV that cannot be written", from20(directSound), [](Sandbox& b) { b.makeFullDevice("out/a.wav"); },
       frameLines(21) + "error write temp wave file", ""},
      {"an animation that cannot be written", busyAnimation(kBusyFrames, noSound),
       [](Sandbox& b) { b.makeFullDevice("out/a.san"); },
       frameLines(kBusyFrames) + kFixing + "Cannot write file: out/a.san\n", "out/a.san: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      box.write("in/a.san", c.animation);
      box.makeDir("out");
      if (c.prepare) c.prepare(box);
    };
    harness::runRow(c.name, [&] {
      // The run without --jobs is checked against the expected text first, and the run of four
      // against it; comparing the two alone would accept a wrong result that both share.
      const jobruns::Run one = jobruns::run("reelpack", kArgs, prepare);
      EXPECT_EQ(one.result.out, c.out);
      EXPECT_EQ(one.result.err, c.err);
      EXPECT_NE(one.result.status, 0);
      jobruns::expectSameRun(one, jobruns::run("reelpack", withJobs("4", kArgs), prepare), "--jobs 4");
    });
  }
}

// On a terminal a status line counts the frames, written as they are walked
// or as their jobs finish.
TEST(Reelpack, StatusLineOnATerminal) {
  // The third frame has no object to deflate, yet it counts among the three.
  const std::string input = file(3, {frame({chunk("FOBJ", "a")}), frame({chunk("FOBJ", "b")}), frame({})});
  const auto setUp = [&](Sandbox& box) {
    box.write("in/a.san", input);
    box.makeDir("out");
  };
  for (const std::vector<std::string>& args : {kArgs, withJobs("2", kArgs)}) {
    EXPECT_TRUE(harness::showsStatusLine("reelpack", args, setUp, "0/3 frames (0%), 0:00 elapsed")) << args[0];
  }
}

// Interrupted, beside a second run, without its encoder or with its disk
// full: nothing is lost. The frame object does not compress, so that the
// animation is the largest file of the run; the WAV is complete before the
// encoder runs, and stays, as does the Ogg file once the encoder made it.
TEST(Reelpack, LosesNothingUnderFaults) {
  // 20000 bytes of noise outgrow the WAV of the one frame, which has 44 + 8820.
  std::string object(20000, '\0');
  uint32_t noise = 1;
  for (char& c : object) c = static_cast<char>((noise = noise * 1103515245 + 12345) >> 16);
  const std::string animation = file(1, {frame({chunk("FOBJ", object), psad(1, 0, 1, 255, 0, saud() + "\x90")})});
  faults::SoundTool reelpack = {"reelpack", kArgs, {"--jobs", "3", "a.san", "in", "out"},
                                [animation](Sandbox& b) {
                                  b.write("in/a.san", animation);
                                  b.makeDir("out");
                                },
                                "out/a.san", "oggenc", 1, "out", "", 0};
  reelpack.completedBeforeEncoder = {"out/a.wav"};
  reelpack.otherOutputs = {"out/a.ogg"};
  reelpack.temporaries = {"out/a_0000_001.tmp"};
  faults::expectNothingLost(reelpack, "Cannot write file: out/a.san\n", 255);
}

}  // namespace
