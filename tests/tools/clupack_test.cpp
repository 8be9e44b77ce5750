// clupack, run as a black box with the fake encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "wave.h"
#include "encoder_usage.h"
#include "faults.h"
#include "job_runs.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;
using harness::ToolCase;

namespace {

// Runs clupack in sandboxes with fake encoders in place of lame, oggenc and flac, and compares
// printed text, exit status, remaining files and recorded encoder calls with exact expectations.
// Inputs are built in memory: sound() and emptyEntry() describe index entries, cluster() lays them
// out as a file, and wave() gives the audio that an encoder should receive. Simple cases are
// tables of rows handed to the harness, while tests that inspect calls or compare several runs
// drive a Sandbox or jobruns directly. The later tests repeat conversions with --jobs, on a
// terminal and under faults, and expect the result of a plain run or no loss of files.
const std::string kUsage = encoderUsageText("\nUsage: clupack <params> file.clu\n") + usageTail("clupack");

// One index entry: a sound (first sample and delta codes), or an empty entry
// with the given offset and sample count.
struct Sound {
  // Stored as two little-endian bytes ahead of the delta codes. It is the first sample itself, so
  // a sound with no deltas still has one sample.
  uint16_t first = 0;
  // One byte for each sample after the first. A code with a zero byte needs the std::string(text,
  // length) form, since a plain literal would end at the zero.
  std::string deltas;
  // Chooses which fields cluster() reads: the two below when true, first and deltas when false.
  bool empty = false;
  uint32_t emptyOffset = 0;
  uint32_t emptyCount = 0;
};

Sound sound(uint16_t first, std::string deltas) { return Sound{first, std::move(deltas)}; }
// The tests treat an entry as empty when either number is zero: (0, 9) has a count but no offset,
// and (12, 0) has an offset but no samples.
Sound emptyEntry(uint32_t offset, uint32_t count) { return Sound{0, "", true, offset, count}; }

// A cluster with its index followed by the sounds' data in entry order.
std::string cluster(const std::vector<Sound>& sounds) {
  // The header is 8 bytes: a little-endian entry count, then the signature as the bytes FF F0 FF
  // F0. Only the signature is big-endian, and a failure row below depends on that difference.
  ByteWriter w;
  w.u32le(static_cast<uint32_t>(sounds.size())).u32be(0xFFF0FFF0);
  // Data begins after the header and 8 index bytes for each entry, empty ones included. With three
  // entries the first sound is at 8 + 24 = 32.
  uint32_t offset = 8 + 8 * static_cast<uint32_t>(sounds.size());
  for (const Sound& s : sounds) {
    if (s.empty) {
      w.u32le(s.emptyOffset).u32le(s.emptyCount);
    } else {
      // The index holds a count of samples, not bytes. Two delta codes give 3 samples but take 2 +
      // 2 = 4 bytes, so the next sound's offset moves on by 4.
      w.u32le(offset).u32le(static_cast<uint32_t>(s.deltas.size() + 1));
      offset += 2 + static_cast<uint32_t>(s.deltas.size());
    }
  }
  // This pass must visit the sounds in the same order and skip the same entries as the index pass,
  // or the offsets already written would point at the wrong data.
  for (const Sound& s : sounds) {
    if (!s.empty) w.u16le(s.first).raw(s.deltas);
  }
  return w;
}

// The mono 22050 Hz WAVE file of the given samples.
std::string wave(const std::vector<uint16_t>& samples) {
  // The conversion to signed keeps the same 16 bits, so 0xFFFF goes into the file as -1. Test rows
  // can therefore write samples as unsigned values and show wrapping plainly.
  return monoWave16(std::vector<int16_t>(samples.begin(), samples.end()));
}

// The line a fake encoder prints when it runs. Tests for lame pass "-" as the input because
// clupack feeds it the WAVE data through standard input, while oggenc and flac are given
// tempfile.wav.
std::string fakeLine(const char* encoder, const char* input, const char* output) {
  return std::string("fake ") + encoder + ": " + input + " -> " + output + "\n";
}

// Each row must end in the usage text and status 2 with no file created. The encoder kind counts
// only as the first argument, so --vorbis after "-q 5" is an unknown option. In the "-b x.clu" row
// the name is consumed as the option's value, which leaves no input file.
TEST(Clupack, UsageCases) {
  // A word that is no option is named before the usage text.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"--help", "x.clu"}, ""},
      {{"--flac"}, ""},
      {{"--mp3"}, ""},
      {{"-q", "5", "--vorbis", "x.clu"}, "unknown option: --vorbis\n"},
      {{"--frobnicate", "x.clu"}, "unknown option: --frobnicate\n"},
      {{"--vorbis", "--silent"}, ""},
      {{"x.clu", "y.clu"}, ""},
      {{"-b", "x.clu"}, ""},
      {{"--mp3", "--", "x.clu", "y.clu"}, ""},
  };
  for (const auto& [args, err] : cases) {
    harness::expectRun("clupack", {.args = args, .out = kUsage, .err = err, .status = 2, .files = harness::Files{}});
  }
}

TEST(Clupack, ConvertsEverySoundAndBuildsTheCluster) {
  Sandbox box;
  // The middle entry checks that an empty entry keeps its place in the output index without an
  // encoder run, so three entries give two encoder lines.
  const std::string input = cluster({sound(0x1234, "\x01\x09"), emptyEntry(0, 5), sound(7, "")});
  box.write("speech.clu", input);
  const RunResult r = box.run("clupack", {"speech.clu"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, fakeLine("lame", "-", "tempfile.mp3") + fakeLine("lame", "-", "tempfile.mp3"));

  // The codes 01 and 09 add 1 and then subtract 1, which gives 0x1234, 0x1235, 0x1234.
  const std::string first = harness::fakeEncoded("lame", wave({0x1234, 0x1235, 0x1234}));
  const std::string second = harness::fakeEncoded("lame", wave({7}));
  // The output header is 12 bytes, a count and the signature twice, and each index entry is 12
  // bytes: offset, sample count and encoded size. Three entries put the first encoded sound at 48.
  // The empty entry becomes three zeros, so its count of 5 is not carried over.
  const uint32_t dataStart = 12 + 12 * 3;
  const std::string expected = ByteWriter()
                                   .u32le(3).u32be(0xFFF0FFF0).u32be(0xFFF0FFF0)
                                   .u32le(dataStart).u32le(3).u32le(static_cast<uint32_t>(first.size()))
                                   .u32le(0).u32le(0).u32le(0)
                                   .u32le(dataStart + static_cast<uint32_t>(first.size())).u32le(1)
                                   .u32le(static_cast<uint32_t>(second.size()))
                                   .raw(first).raw(second);
  const std::map<std::string, std::string> files = {{"speech.clu", input}, {"speech.cl3", expected}};
  EXPECT_EQ(box.files(), files);  // every temporary file is gone

  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The full lame command when no options are given. The order matters, as the recorded argument
  // lists are compared element by element.
  const std::vector<std::string> lame = {"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "-q", "2",
                                         "-V", "4", "-B", "64", "-", "tempfile.mp3"};
  EXPECT_EQ(calls[0].args, lame);
  EXPECT_EQ(calls[1].args, lame);
}

// In a delta byte the low three bits are a magnitude, bit 3 makes it negative and the high four
// bits shift it left. 0x31 is 1 << 3, so 100 becomes 108, and 0x0F is -7, so 107 returns to 100.
// Sums are kept to 16 bits: 7 << 15 is 0x38000, of which only 0x8000 remains.
TEST(Clupack, DecodesDeltaCodes) {
  struct Case {
    uint16_t first;
    std::string deltas;
    std::vector<uint16_t> samples;
  };
  const Case cases[] = {
      {100, std::string("\x00\x08", 2), {100, 100, 100}},
      {100, "\x07\x0F", {100, 107, 100}},
      {100, "\x31", {100, 108}},                 // 1 << 3
      {0x0000, "\xF7", {0x0000, 0x8000}},        // 7 << 15 flips the top bit
      {0x0000, "\x09", {0x0000, 0xFFFF}},        // wraps below zero
      {0xFFFF, "\x01", {0xFFFF, 0x0000}},        // wraps above 0xFFFF
      {0x8000, "", {0x8000}},                    // one sample reads no delta byte
  };
  for (const Case& c : cases) {
    harness::expectRun("clupack",
                       {.prepare = harness::writes({{"a.clu", cluster({sound(c.first, c.deltas)})}}),
                        .args = {"--vorbis", "a.clu"},
                        .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 1u);
                         // The check is on the WAVE file the encoder was given, so the decoded
                         // samples are seen directly and not through the encoded output.
                         EXPECT_EQ(calls[0].input, wave(c.samples));
                       });
  }
}

// For lame and oggenc, options are rebuilt in a fixed order whatever order they were typed in, and
// lame values are adjusted: -b 100 becomes 96, -V 12 becomes 9 and -B -3 becomes 160. Arguments
// for flac are passed through after a fixed set of its own options.
TEST(Clupack, EncoderCommandLinesPerKind) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> encoder;
    std::string output;
  };
  const Case cases[] = {
      {{"--abr", "-b", "100", "-B", "-3", "-V", "12", "-q", "1", "--silent", "x.clu"},
       {"lame", "-t", "-m", "m", "--abr", "96", "--silent", "-q", "1", "-V", "9", "-B", "160", "-",
        "tempfile.mp3"},
       "x.cl3"},
      {{"--vorbis", "-q", "5", "-b", "128", "-m", "64", "-M", "256", "x.clu"},
       {"oggenc", "--bitrate=128", "--min-bitrate=64", "--max-bitrate=256", "--quality=5", "--output=tempfile.ogg",
        "tempfile.wav"},
       "x.clg"},
      {{"--flac", "--best", "-b", "1152", "x.clu"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--best", "-b", "1152", "-o", "tempfile.fla",
        "tempfile.wav"},
       "x.clf"},
      {{"--flac", "x.clu"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "-o", "tempfile.fla", "tempfile.wav"},
       "x.clf"},
      // "--" ends the options, and a name after it may begin with '-'; flac is not given it.
      {{"--mp3", "--silent", "--", "-x.clu"},
       {"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "--silent", "-q", "2", "-V", "4", "-B", "64",
        "-", "tempfile.mp3"},
       "-x.cl3"},
      {{"--", "--vorbis"},
       {"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "-q", "2", "-V", "4", "-B", "64", "-",
        "tempfile.mp3"},
       "--vorbi3"},
      {{"--flac", "--best", "--", "-x.clu"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--best", "-o", "tempfile.fla", "tempfile.wav"},
       "-x.clf"},
  };
  for (const Case& c : cases) {
    // Every row must end with the input name, because it is used both to create the file and to
    // list what should remain.
    const std::string name = c.args.back();
    const harness::Prepare input = harness::writes({{name, cluster({sound(1, "\x01"), sound(2, "\x02")})}});
    harness::expectRun("clupack",
                       {.name = c.output,
                        .prepare = input,
                        .args = c.args,
                        .status = 0,
                        .fileNames = std::vector<std::string>{c.output, name}},
                       [&c](Sandbox& box, const RunResult&) {
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 2u);  // flac's second run finds its stale output removed
                         // Both sounds are encoded with the same options, so one recorded command
                         // is enough to compare. The count above shows that the second sound was
                         // reached.
                         EXPECT_EQ(calls[0].args, c.encoder);
                       });
  }
}

// The output goes into the current directory under the input's base name, with its last character
// replaced by 3, g or f for the kind. The extension is not looked at, so "speech" becomes
// "speec3". A long name is first cut to 39 characters: 45 n's and ".clu" end up as 38 n's and a 3.
TEST(Clupack, OutputNames) {
  const std::string longName = std::string(45, 'n') + ".clu";
  struct Case {
    std::string input;
    std::string kind;
    std::string output;
  };
  const Case cases[] = {
      {"data/speech.clu", "--mp3", "speech.cl3"},
      {"C:speech.clu", "--vorbis", "speech.clg"},
      {"dir\\speech.clu", "--flac", "speech.clf"},
      {"speech", "--mp3", "speec3"},
      {longName, "--mp3", std::string(38, 'n') + "3"},
  };
  for (const Case& c : cases) {
    // On Windows "C:speech.clu" is no file name but a path on drive C.
    if (c.input.find(':') != std::string::npos && !harness::kPosixHarness) continue;
    // A cluster without entries is enough here, since the output file is still created and no
    // encoder has to run.
    harness::expectRun(
        "clupack",
        {.name = c.input, .prepare = harness::writes({{c.input, cluster({})}}), .args = {c.kind, c.input}, .status = 0},
        [&c](Sandbox& box, const RunResult&) {
          ASSERT_TRUE(box.exists(c.output));
          EXPECT_EQ(box.files().size(), 2u);
        });
  }
}

// Even with nothing to encode, a valid 12-byte header is written. Two empty entries add 24 zero
// bytes, so the offset 12 and the count 9 in the input both disappear.
TEST(Clupack, EmptyEntriesAndEmptyClusters) {
  Sandbox box;
  box.write("none.clu", cluster({}));
  EXPECT_EQ(box.run("clupack", {"none.clu"}).status, 0);
  EXPECT_EQ(box.read("none.cl3"), ByteWriter().u32le(0).u32be(0xFFF0FFF0).u32be(0xFFF0FFF0).str());

  box.write("gaps.clu", cluster({emptyEntry(0, 9), emptyEntry(12, 0)}));
  EXPECT_EQ(box.run("clupack", {"gaps.clu"}).status, 0);
  EXPECT_EQ(box.read("gaps.cl3"),
            ByteWriter().u32le(2).u32be(0xFFF0FFF0).u32be(0xFFF0FFF0).zeros(24).str());
  // The calls are those of both runs in this sandbox, so neither input may have started an
  // encoder.
  EXPECT_TRUE(box.encoderCalls().empty());
}

// A directory standing under a file's name makes opening that file for writing fail, without
// depending on permissions. The order of the printed text also shows when each file is opened: the
// output file is opened only after encoding, so the encoder's line comes before its error. Encoder
// failures end with 255, which is -1 as an exit status, and the others with 1.
TEST(Clupack, FailureRows) {
  const std::string good = cluster({sound(5, "\x01")});
  // Holds its own copy of the input. The row lambdas refer to this one by reference, so the rows
  // have to be run before the test function returns.
  const auto withInput = [good](Sandbox& b) { b.write("x.clu", good); };
  const ToolCase cases[] = {
      {.name = "missing input", .args = {"x.clu"}, .out = "Cannot open file: x.clu\n", .status = 1},
      {.name = "signature read big-endian",
       .prepare = [](Sandbox& b) { b.write("x.clu", ByteWriter().u32le(0).u32le(0xFFF0FFF0).str()); },
       .args = {"x.clu"},
       .out = "This doesn't look like a cluster file\n",
       .status = 1},
      {.name = "index file",
       .prepare = [&](Sandbox& b) { withInput(b), b.makeDir("tempfile.idx"); },
       .args = {"x.clu"},
       .out = "Can't open file tempfile.idx for writing!\n",
       .status = 1},
      {.name = "data file",
       .prepare = [&](Sandbox& b) { withInput(b), b.makeDir("tempfile.dat"); },
       .args = {"x.clu"},
       .out = "Can't open file tempfile.dat for writing!\n",
       .status = 1},
      {.name = "wave file",
       .prepare = [&](Sandbox& b) { withInput(b), b.makeDir("tempfile.wav"); },
       .args = {"x.clu"},
       .out = "Can't open file tempfile.wav for writing!\n",
       .status = 1},
      {.name = "output file",
       .prepare = [&](Sandbox& b) { withInput(b), b.makeDir("x.cl3"); },
       .args = {"x.clu"},
       .out = fakeLine("lame", "-", "tempfile.mp3") + "Can't open file x.cl3 for writing!\n",
       .status = 1},
      {.name = "encoder output missing",
       .prepare = [&](Sandbox& b) { withInput(b), b.setEnv("FAKE_ENCODER_NO_OUTPUT", "1"); },
       .args = {"x.clu"},
       .out = fakeLine("lame", "-", "tempfile.mp3") + "Can't open file tempfile.mp3 for reading!\n",
       .status = 255},
      {.name = "encoder fails",
       .prepare = [&](Sandbox& b) { withInput(b), b.setEnv("FAKE_ENCODER_FAIL", "1"); },
       .args = {"--vorbis", "x.clu"},
       .out = "Got error from encoder. (check your parameters)\n"
              "Encoder Commandline: oggenc --quality=3 --output=tempfile.ogg tempfile.wav \n",
       .status = 255},
  };
  harness::expectRuns("clupack", cases);
}

// A failed encoder ends the run as an interruption would: its temporary
// files, the index and data as large as the output among them, go.
TEST(Clupack, FailedEncoderLeavesNoTemporaryFiles) {
  Sandbox box;
  box.write("x.clu", cluster({sound(5, "\x01"), sound(6, "\x01")}));
  // The first sound succeeds and the second fails, so there is already finished work in the index
  // and data files when the run ends.
  box.setEnv("FAKE_ENCODER_FAIL_AT", "2");
  const RunResult r = box.run("clupack", {"x.clu"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"x.clu"}));
}

// A refused input: nothing is written.
ToolCase refused(const std::string& name, const std::string& input, const std::string& err) {
  return {.name = name,
          .prepare = harness::writes({{"x.clu", input}}),
          .args = {"x.clu"},
          .out = "",
          .err = err,
          .status = 1,
          .fileNames = {{"x.clu"}}};
}

TEST(Clupack, RefusesDataOutsideTheFile) {
  // The entry claims 4 samples, which need 2 + 3 = 5 bytes. After pop_back() only 4 are left, one
  // short.
  std::string cut = cluster({sound(1, "\x01\x01\x01")});
  cut.pop_back();  // the last delta byte is missing
  std::string wild = cluster({sound(1, "")});
  // Entry 0's offset field starts at byte 8, right after the header. Adding the 2 bytes of the
  // first sample to 0xFFFFFFFF in 32 bits would wrap to 1 and look as if it were inside the file,
  // so the row requires a check that does not wrap.
  wild.replace(8, 4, le32(0xFFFFFFFF));  // offset at the very end of the 32-bit range
  // The short index promises 2 entries and so needs 8 + 16 = 24 bytes, but the file has 16. For
  // the huge count, 8 + 8 * 0xFFFFFFFF is 0 in 32 bits, so that size too must be computed without
  // wrapping.
  const ToolCase cases[] = {
      refused("short sound", cut, "ERROR: failed check: the sound data of entry 0 runs past the end of the file!\n"),
      refused("offset far out", wild,
              "ERROR: failed check: the sound data of entry 0 runs past the end of the file!\n"),
      refused("short index", ByteWriter().u32le(2).u32be(0xFFF0FFF0).u32le(16).u32le(1).str(),
              "ERROR: failed check: the index of 2 entries runs past the end of the file!\n"),
      refused("huge count", ByteWriter().u32le(0xFFFFFFFF).u32be(0xFFF0FFF0).str(),
              "ERROR: failed check: the index of 4294967295 entries runs past the end of the file!\n"),
  };
  harness::expectRuns("clupack", cases);
}

TEST(Clupack, RefusesToOverwriteItsInputOrUseItsOwnNames) {
  const std::string input = cluster({sound(5, "\x01")});
  // The input stands as `file`; nothing else is written.
  const auto refusal = [&input](const std::string& name, const std::string& file, std::vector<std::string> args,
                                const std::string& out) -> ToolCase {
    return {.name = name,
            .prepare = harness::writes({{file, input}}),
            .args = std::move(args),
            .out = out,
            .status = 1,
            .files = harness::Files{{file, input}}};
  };
  // Paths are compared by the file they lead to, so a leading "./" changes nothing. "x.cl3" maps
  // to itself because its last character is already 3, and "tempfile.mpx" is harmless as an input
  // but maps to tempfile.mp3. The tempfile.idx row shows that the fixed names are refused for flac
  // as well.
  const ToolCase cases[] = {
      refusal("output is input", "x.cl3", {"x.cl3"}, "The output file x.cl3 would overwrite the input file\n"),
      refusal("output is input, spelled otherwise", "x.cl3", {"./x.cl3"},
              "The output file x.cl3 would overwrite the input file\n"),
      refusal("input is a temporary file", "tempfile.wav", {"tempfile.wav"},
              "The input file tempfile.wav is one of the temporary files of this tool\n"),
      refusal("input is a temporary file elsewhere spelled", "tempfile.idx", {"--flac", "./tempfile.idx"},
              "The input file ./tempfile.idx is one of the temporary files of this tool\n"),
      refusal("output is a temporary file", "tempfile.mpx", {"tempfile.mpx"},
              "The output file tempfile.mp3 would be one of the temporary files of this tool\n"),
      refusal("no file name", "d/x.clu", {"d/"}, "The input path d/ does not end in a file name\n"),
      refusal("no file name after a drive", "x.clu", {"C:"}, "The input path C: does not end in a file name\n"),
  };
  harness::expectRuns("clupack", cases);
}

// `count` sounds of different lengths, each starting at its own sample
// value, every seventh entry empty; the sound `marked` starts at 0x5A5A
// ("ZZ"), which no other sound holds.
std::string manySounds(int count, int marked = -1) {
  // Lengths cycle through 2 to 6 samples, and starting values count up from 0x0100, so results
  // stored in the wrong order would show. With 30 entries, numbers 3, 10, 17 and 24 are empty,
  // which leaves 26 sounds to encode.
  std::vector<Sound> sounds;
  for (int i = 0; i < count; ++i) {
    if (i % 7 == 3 && i != marked) {
      sounds.push_back(emptyEntry(0, 9));
      continue;
    }
    const uint16_t first = i == marked ? 0x5A5A : static_cast<uint16_t>(0x0100 + i);
    sounds.push_back(sound(first, std::string(static_cast<size_t>(1 + i % 5), '\x01')));
  }
  return cluster(sounds);
}

// Output, files and encoder work must not depend on the number of jobs. For flac, --jobs belongs
// to clupack only directly after the kind. In the last row the first one sets 3 jobs and the later
// "--jobs 4" reaches flac, just as it does in the sequential run.
TEST(Clupack, JobsGiveTheSequentialResult) {
  const std::string input = manySounds(30);
  const auto prepare = [&](Sandbox& b) { b.write("x.clu", input); };
  struct Case {
    std::vector<std::string> sequential;
    std::vector<std::vector<std::string>> parallel;
  };
  const Case cases[] = {
      {{"-b", "32", "x.clu"}, {{"--jobs", "4", "-b", "32", "x.clu"}, {"-b", "32", "--jobs", "1", "x.clu"}}},
      {{"--vorbis", "-q", "5", "x.clu"},
       {{"--vorbis", "-q", "5", "--jobs", "6", "x.clu"}, {"--vorbis", "--jobs", "0", "-q", "5", "x.clu"}}},
      // flac gets every other argument unchanged, a later "--jobs" included.
      {{"--flac", "--best", "x.clu"}, {{"--flac", "--jobs", "4", "--best", "x.clu"}}},
      {{"--flac", "--best", "--jobs", "4", "x.clu"}, {{"--flac", "--jobs", "3", "--best", "--jobs", "4", "x.clu"}}},
  };
  for (const Case& c : cases) {
    const jobruns::Run one = jobruns::run("clupack", c.sequential, prepare);
    ASSERT_EQ(one.result.status, 0) << one.result.out << one.result.err;
    EXPECT_EQ(one.files.size(), 2u);  // the input and the output only
    EXPECT_EQ(one.calls.size(), 26u);
    for (const auto& args : c.parallel) {
      const jobruns::Run many = jobruns::run("clupack", args, prepare);
      jobruns::expectSameRun(one, many, args[args.size() - 2]);
      // Finds the first --jobs, the one clupack itself uses, and steps to its value. Every
      // parallel row must contain the option, or this would step past the end. Only a value of 1
      // keeps to the plain temporary names; 0 is expected to use numbered ones.
      const auto jobs = std::find(args.begin(), args.end(), "--jobs") + 1;
      EXPECT_EQ(many.usedSlotNames, *jobs != "1") << *jobs;
    }
  }
}

// The marked sound's encoder fails: what was finished before it, its own
// failure lines with its slot's names, status -1, and no output.
TEST(Clupack, JobsStopAtTheFirstFailingSound) {
  // Jobs are numbered by index entry, empty ones included, so the failing command names slot 5.
  // Entries 3 and 10 are empty, so 11 sounds come before this one and it makes the twelfth encoder
  // call.
  const int marked = 13;  // job 13 runs in slot 13 % 8: four jobs have eight slots
  const std::string input = manySounds(30, marked);
  const auto prepare = [&](Sandbox& b) { b.write("x.clu", input); };
  const std::map<std::string, std::string> failOnMark = {{"FAKE_ENCODER_FAIL_ON", "ZZ"}};
  const jobruns::Run one = jobruns::run("clupack", {"x.clu"}, prepare, failOnMark);
  const jobruns::Run four = jobruns::run("clupack", {"--jobs", "4", "x.clu"}, prepare, failOnMark);

  const std::string commandLine = "Encoder Commandline: lame -t -m m --vbr-new -b 24 -q 2 -V 4 -B 64 ";
  const std::string tail = "Got error from encoder. (check your parameters)\n" + commandLine;
  ASSERT_GT(one.result.out.size(), tail.size());
  // Takes everything printed before the failure from the sequential run and requires the same text
  // from the parallel run. The two may differ only in the temporary name that ends the command
  // line.
  const std::string before = one.result.out.substr(0, one.result.out.rfind(tail));
  EXPECT_EQ(one.result.out, before + tail + "- tempfile.mp3 \n");
  EXPECT_EQ(four.result.out, before + tail + "- tempfile-5.mp3 \n");
  EXPECT_EQ(four.result.err, one.result.err);
  EXPECT_EQ(four.result.status, 255);
  EXPECT_EQ(four.files.count("x.cl3"), 0u);
  // Every slot's temporary files go.
  EXPECT_EQ(four.files, (std::map<std::string, std::string>{{"x.clu", input}}));
  EXPECT_EQ(one.files, four.files);
  // 12 sounds before the marked one: no job starts after its slot comes round again.
  EXPECT_EQ(one.calls.size(), 12u);
  // An upper limit rather than an exact count, because how many later sounds have already started
  // when the failure is noticed depends on timing.
  EXPECT_LE(four.calls.size(), 12u + 8u);
}

// Each job slot's temporary files (two slots a job) are as much the tool's
// own as the fixed ones; with fewer jobs the name is free.
TEST(Clupack, RefusesTheTemporaryFilesOfEveryJob) {
  // The input stands as `file`: refused, it stays alone; taken, the output joins it.
  const auto run = [](const std::string& file, std::vector<std::string> args, const std::string& out, int status,
                      std::vector<std::string> files) -> ToolCase {
    return {.name = file,
            .prepare = harness::writes({{file, cluster({sound(5, "\x01")})}}),
            .args = std::move(args),
            .out = out,
            .status = status,
            .fileNames = std::move(files)};
  };
  // Two jobs have four slots, the first with the plain name and the others numbered 1 to 3. That
  // makes tempfile-3.wav refused and tempfile-4.wav an ordinary input. The .fla row is refused
  // even though a vorbis run has no use for that extension.
  const ToolCase cases[] = {
      run("tempfile-2.wav", {"--jobs", "3", "tempfile-2.wav"},
          "The input file tempfile-2.wav is one of the temporary files of this tool\n", 1, {"tempfile-2.wav"}),
      run("tempfile-1.fla", {"--vorbis", "--jobs", "2", "./tempfile-1.fla"},
          "The input file ./tempfile-1.fla is one of the temporary files of this tool\n", 1, {"tempfile-1.fla"}),
      run("tempfile-1.mpx", {"--jobs", "2", "tempfile-1.mpx"},
          "The output file tempfile-1.mp3 would be one of the temporary files of this tool\n", 1, {"tempfile-1.mpx"}),
      run("tempfile-3.wav", {"--jobs", "2", "tempfile-3.wav"},
          "The input file tempfile-3.wav is one of the temporary files of this tool\n", 1, {"tempfile-3.wav"}),
      run("tempfile-4.wav", {"--jobs", "2", "tempfile-4.wav"}, fakeLine("lame", "-", "tempfile.mp3"), 0,
          {"tempfile-4.wa3", "tempfile-4.wav"}),
  };
  harness::expectRuns("clupack", cases);
}

// On a terminal a status line counts the sounds: one encoder at a time on
// the terminal itself, several with their output held back, and a run that
// a failing encoder ends.
TEST(Clupack, StatusLineOnATerminal) {
  struct Case {
    std::vector<std::string> args;
    const char* failOn;  // the encoder fails on the sound that holds this text
  };
  const Case cases[] = {
      {{"speech.clu"}, nullptr},
      {{"--vorbis", "--jobs", "3", "speech.clu"}, nullptr},
      {{"--jobs", "2", "speech.clu"}, "ZZ"},
  };
  for (const Case& c : cases) {
    const auto setUp = [&c](Sandbox& box) {
      // The total in the status line counts index entries, not encoder runs: three sounds and one
      // empty entry give "0/4".
      box.write("speech.clu", cluster({sound(1, "\x01"), emptyEntry(0, 0), sound(2, "\x02"), sound(0x5A5A, "\x03")}));
      if (c.failOn) box.setEnv("FAKE_ENCODER_FAIL_ON", c.failOn);
    };
    EXPECT_TRUE(harness::showsStatusLine("clupack", c.args, setUp, "0/4 sounds (0%), 0:00 elapsed"))
        << testing::PrintToString(c.args);
  }
}

// Interrupted, beside a second run, without its encoder, with its input
// cut short or its disk full, or with links under its temporary names:
// nothing is lost.
TEST(Clupack, LosesNothingUnderFaults) {
  // Each code 0x11 adds 1 << 1 = 2, so a sound climbs from 7 to 6007 over 3001 samples without
  // wrapping. Each takes 3002 bytes of input, which gives the fault cases more than a few bytes to
  // interrupt.
  const std::vector<Sound> sounds(5, sound(7, std::string(3000, '\x11')));
  faults::SoundTool clupack = {"clupack", {"speech.clu"}, {"--jobs", "3", "speech.clu"},
                               [sounds](Sandbox& b) { b.write("speech.clu", cluster(sounds)); }, "speech.cl3",
                               "lame", 2, ".", "speech.clu", 5};
  // Names a run may create, the numbered files of a second slot included, along with .ogg, which
  // this lame run does not produce.
  clupack.temporaries = {"tempfile.idx", "tempfile.dat", "tempfile.wav", "tempfile.mp3", "tempfile.ogg",
                         "tempfile-1.wav", "tempfile-1.mp3"};
  faults::expectNothingLost(clupack, "Can't write file speech.cl3!\n", 1);
  // Here the write that fails is to the temporary data file, not the output as above, and the
  // expected text includes the system's reason for it.
  faults::expectAMomentarilyFullDiskSaysWhy(clupack, 3, "Can't write file tempfile.dat!\n",
                                            "tempfile.dat: No space left on device\n");
}

}  // namespace
