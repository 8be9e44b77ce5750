// voicebankpack, run as a black box with the fake encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "encoder_usage.h"
#include "faults.h"
#include "job_runs.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// Everything a refused command line prints on standard output. The word that caused the refusal
// goes to standard error, so UsageCases compares the two streams separately.
const std::string kUsage =
    encoderUsageText("\nUsage: voicebankpack <params> [<file> | mac]\n") +
    "Use the `mac' option instead of a filename if converting simon2mac sounds\n" + usageTail("voicebankpack");

// A complete VOC file: the 26-byte header, one 8-bit sound-data block and
// the terminator.
std::string vocFile(const std::string& samples, uint8_t rate = 0xA6, uint8_t compression = 0) {
  // The fixed parts add up to 33 bytes: 26 of header, 4 of block type and length, 2 of rate and
  // compression, and 1 terminator. A file with n samples is therefore 33 + n bytes long, and the
  // positions written out in the tests below depend on that.
  ByteWriter w;
  // The signature with its 0x1A byte takes 20 bytes and the three words take 6, which gives the
  // header size of 26 stored in the first word. The third word is the format's check on the
  // version: the complement of 0x010A plus 0x1234, cut to 16 bits, is 0x1129.
  w.raw("Creative Voice File\x1a").u16le(26).u16le(0x010A).u16le(0x1129);
  // The 24-bit block length also counts the rate and compression bytes, hence the + 2: three
  // samples are stored as length 5, while the tool reports length = 3. The rate byte stands for
  // 1000000 / (256 - rate) samples a second, so 0xA6 gives about 11111, which the tool reports as
  // 11025.
  w.u8(1).u24le(static_cast<uint32_t>(samples.size()) + 2).u8(rate).u8(compression).raw(samples);
  w.u8(0);
  return w;
}

// A WAVE file as far as its 12-byte RIFF header; the body is any text, not real chunks. The RIFF
// length leaves out its own 8 bytes of tag and length but counts the "WAVE" tag, hence the + 4.
std::string waveFile(const std::string& body) {
  return ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(body.size() + 4)).tag("WAVE").raw(body);
}

// A single-file bank: entry 0, then for each element of `entries` the
// position of that sample; the samples follow the table back to back.
std::string singleBank(const std::vector<std::string>& samples, const std::vector<size_t>& entries) {
  // The first sample starts right behind the table, which has one 32-bit entry more than `entries`
  // because of entry 0. Two elements make a 12-byte table, so sample 0 lies at 12.
  uint32_t position = 4 * static_cast<uint32_t>(entries.size() + 1);
  std::vector<uint32_t> positions;
  // Each sample gets a position whether or not an entry names it, so a bank may carry a sample
  // that is never referred to. Naming one sample twice gives two equal entries, which is how the
  // tests make duplicates.
  for (const std::string& s : samples) {
    positions.push_back(position);
    position += static_cast<uint32_t>(s.size());
  }
  ByteWriter w;
  w.u32le(0);
  // Each element must be less than samples.size(), as the lookup is not checked. Here the table is
  // little-endian, unlike the index of a mac bank.
  for (size_t e : entries) w.u32le(positions[e]);
  for (const std::string& s : samples) w.raw(s);
  return w;
}

// A record is six bytes, big-endian: a 16-bit number that selects voices<number>.dat, then a
// 32-bit position within that file. The last record's sample is not converted, so callers add one
// more record than they want samples.
std::string macIndex(const std::vector<std::pair<uint16_t, uint32_t>>& records) {
  ByteWriter w;
  for (const auto& [file, position] : records) w.u16be(file).u32be(position);
  return w;
}

// The table is written just as the caller gives it, entry 0 included. Nothing is worked out here,
// so each test states the positions it expects by itself.
std::string outputBank(const std::vector<uint32_t>& entries, const std::vector<std::string>& encoded) {
  ByteWriter w;
  for (uint32_t e : entries) w.u32le(e);
  for (const std::string& e : encoded) w.raw(e);
  return w;
}

// The bytes the fake lame makes from this input. Their number is up to the fake encoder, so
// expected positions are built from size(lame(...)) and not from fixed numbers.
std::string lame(const std::string& input) { return harness::fakeEncoded("lame", input); }
uint32_t size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

// The console lines for one VOC sample, in the tool's order. `length` is the number of sample
// bytes without the two extra bytes of the block, and the default rate text belongs to vocFile's
// default rate byte 0xA6.
std::string vocLines(uint32_t position, size_t length, const char* rate = "11025 (a6)") {
  return "VOC found (pos = " + std::to_string(position) + ") :\n Sound Data\n - length = " + std::to_string(length) +
         "\n - sample rate = " + rate + "\n - compression = 8bits (00)\n";
}

// Printed by the fake encoder itself, not by the tool. lame gets raw samples and WAVE files alike
// on standard input, so both kinds of sample give the same line.
const char* const kLameRaw = "fake lame: - -> tempfile.mp3\n";
const char* const kLameWave = "fake lame: - -> tempfile.mp3\n";

// The encoder choice has to come first: after -q 5, the word --vorbis counts as an unknown option.
// Options also belong to one encoder, so -V is refused under --vorbis. A second operand gives the
// plain usage text, with no word named.
TEST(Voicebankpack, UsageCases) {
  // A word that is no option is named before the usage text.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"--help", "bank.voc"}, ""},
      {{"--flac"}, ""},
      {{"--vorbis"}, ""},
      {{"-m", "5", "bank.voc"}, "unknown option: -m\n"},
      {{"--vorbis", "-V", "1", "mac"}, "unknown option: -V\n"},
      {{"bank.voc", "mac"}, ""},
      {{"-q", "5", "--vorbis", "bank.voc"}, "unknown option: --vorbis\n"},
  };
  // No row creates bank.voc, so getting the usage text and status 2, and not the error for a file
  // that cannot be opened, shows that the arguments are judged before any input is opened.
  for (const auto& [args, err] : cases) {
    harness::expectRun("voicebankpack",
                       {.args = args, .out = kUsage, .err = err, .status = 2, .files = harness::Files{}});
  }
}

// Entries 0, 16, 16, 70: the first sample is a duplicate of the second, so
// only the VOC file at 16 and the WAVE file at 70 are encoded.
TEST(Voicebankpack, WorkedExample) {
  // 21 samples make the VOC file 54 bytes long. It starts at 16, behind four table entries, so the
  // WAVE file starts at 16 + 54 = 70, the value of the last entry.
  const std::string samples(21, '\x80');
  const std::string voc = vocFile(samples);
  // The bank below has 16 and 70 written into it. If vocFile changed its size, the later checks
  // would fail for a confusing reason, so the test stops here first.
  ASSERT_EQ(voc.size(), 54u);
  const std::string wave = waveFile("fmt data");
  const std::string bank = ByteWriter().u32le(0).u32le(16).u32le(16).u32le(70).raw(voc).raw(wave);
  Sandbox box;
  box.write("speech.voc", bank);
  const RunResult r = box.run("voicebankpack", {"speech.voc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, vocLines(16, 21) + kLameRaw + "WAV found (pos = 70) :\n" + kLameWave);

  // Entries 1 and 2 were equal in the input and share one encoded sample in the output, at 16.
  // Entry 3 follows it by the encoded size, not by the 54 bytes of the input. Comparing the whole
  // directory also shows that no temporary file is left.
  const std::string expected = outputBank({0, 16, 16, 16 + size(lame(samples))}, {lame(samples), lame(wave)});
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{"speech.voc", bank}, {"speech.mp3", expected}}));

  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 2u);
  // Raw samples have no header, so their width, sign and rate must be given on the command line.
  // For the WAVE file in the second call these options are missing and the rest is the same.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"lame", "-t", "-m", "m", "-r", "--bitwidth", "8", "--unsigned", "-s", "11025",
                                                     "--vbr-new", "-b", "24", "-q", "2", "-V", "4", "-B", "64",
                                                     "-", "tempfile.mp3"}));
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "-q", "2", "-V",
                                                     "4", "-B", "64", "-", "tempfile.mp3"}));
  EXPECT_EQ(calls[1].input, wave);  // the chunk, copied whole
}

// An entry is skipped when it equals the one after it, and it then gets the position of the sample
// converted for that later entry. Equal entries with another one between them are converted again.
TEST(Voicebankpack, OnlyNeighboursAreDuplicates) {
  const std::string a = vocFile("aaaa");
  const std::string b = waveFile("bb");
  const uint32_t la = size(lame("aaaa"));
  const uint32_t lb = size(lame(b));
  struct Case {
    std::vector<size_t> entries;
    std::vector<uint32_t> index;
    std::vector<std::string> data;
  };
  // In the first row sample 0 comes back after sample 1, so it is encoded and stored twice: at 16
  // and at 16 + la + lb. In the second row three equal entries need one encoder run and all hold
  // 16. The last row has a table of three entries, so its data starts at 12, and sample 0 is in
  // the file without being named.
  const Case cases[] = {
      {{0, 1, 0}, {0, 16, 16 + la, 16 + la + lb}, {lame("aaaa"), lame(b), lame("aaaa")}},
      {{0, 0, 0}, {0, 16, 16, 16}, {lame("aaaa")}},
      {{0, 1, 1}, {0, 16, 16 + la, 16 + la}, {lame("aaaa"), lame(b)}},
      {{1, 1}, {0, 12, 12}, {lame(b)}},  // the last entry is converted although the one before equals it
  };
  for (const Case& c : cases) {
    harness::expectRun(
        "voicebankpack",
        {.prepare = harness::writes({{"bank.voc", singleBank({a, b}, c.entries)}}), .args = {"bank.voc"}, .status = 0},
        [&c](Sandbox& box, const RunResult&) {
          EXPECT_EQ(box.read("bank.mp3"), outputBank(c.index, c.data));
          // `data` has one element for each expected conversion. Comparing the count shows that a
          // duplicate is not encoded at all, which the output file alone could not tell.
          EXPECT_EQ(box.encoderCalls().size(), c.data.size());
        });
  }
}

// The end of the table is found by the first VOC or WAVE signature. One at offset 0 leaves no
// table at all, which is refused with status 255; one at offset 4 leaves entry 0 alone, which is a
// success without samples.
TEST(Voicebankpack, TablesWithoutSamples) {
  struct Case {
    const char* name;
    std::string bank;
    std::string out;
    int status;
    std::vector<std::string> files;
    std::string output;
  };
  const Case cases[] = {
      {"starts with a VOC file", vocFile("x"), "This does not seem to be a valid file\n", 255, {"bank.voc"}, ""},
      {"starts with a WAVE file", waveFile(""), "This does not seem to be a valid file\n", 255, {"bank.voc"}, ""},
      {"one entry", ByteWriter().u32le(77).raw(vocFile("x")), "", 0, {"bank.mp3", "bank.voc"}, outputBank({0, 4}, {})},
  };
  // The value 77 of the lone entry does not reach the output, which is eight bytes: 0, then 4. A
  // mac index of one record gives the same result.
  for (const Case& c : cases) {
    harness::expectRun("voicebankpack",
                       {.name = c.name,
                        .prepare = harness::writes({{"bank.voc", c.bank}}),
                        .args = {"bank.voc"},
                        .out = c.out,
                        .status = c.status,
                        .fileNames = c.files},
                       [&c](Sandbox& box, const RunResult&) {
                         EXPECT_TRUE(box.encoderCalls().empty());
                         // The refused rows leave just bank.voc behind, so there is no output to
                         // read for them.
                         if (c.status == 0) {
                           EXPECT_EQ(box.read("bank.mp3"), c.output);
                         }
                       });
  }
}

TEST(Voicebankpack, TableScanEndsAtTheLimitOrTheEndOfTheFile) {
  // The limit counts entry 0 as well: a table of exactly 32768 entries is still accepted, and one
  // of 32769 is not.
  const uint32_t limit = 32768;
  ByteWriter full;
  // The sample lies right behind the table, at 4 * 32768 = 131072. Entry 0 holds this value too,
  // yet comes out as 0 below.
  for (uint32_t k = 0; k < limit; ++k) full.u32le(4 * limit);  // all one sample
  full.raw(vocFile("s"));
  Sandbox box;
  box.write("bank.voc", full);
  const RunResult r = box.run("voicebankpack", {"bank.voc"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 32767 equal neighbours come down to one conversion, done for the last of them.
  EXPECT_EQ(box.encoderCalls().size(), 1u);
  ByteWriter index;
  index.u32le(0);
  // The output table has as many entries as the input table, so its data also starts at 4 * limit.
  for (uint32_t k = 1; k < limit; ++k) index.u32le(4 * limit);
  EXPECT_EQ(box.read("bank.mp3"), index.str() + lame("s"));

  struct Case {
    const char* name;
    std::string bank;
    std::string err;
  };
  ByteWriter over;
  // The loop runs up to and including the limit, which makes 32769 entries, so the sample lies at
  // 4 * 32769.
  for (uint32_t k = 0; k <= limit; ++k) over.u32le(4 * (limit + 1));
  over.raw(vocFile("s"));
  // The scan looks for a signature every 4 bytes. In the last row the VOC file starts at 4 + 2 = 6
  // and is stepped over. An empty file counts as a table that never reaches a sample, so it ends
  // with status 1 and not with the 255 of a file that starts with one.
  const Case cases[] = {
      {"one entry too many", over, "ERROR: The offset table has more than 32768 entries!\n"},
      {"no sample", ByteWriter().u32le(0).u32le(8).zeros(5).str(),
       "ERROR: The offset table runs to the end of the file without reaching a VOC or WAVE sample!\n"},
      {"empty file", "", "ERROR: The offset table runs to the end of the file without reaching a VOC or WAVE sample!\n"},
      {"a signature off the 4-byte grid", ByteWriter().u32le(0).u16le(6).raw(vocFile("s")).str(),
       "ERROR: The offset table runs to the end of the file without reaching a VOC or WAVE sample!\n"},
  };
  for (const Case& c : cases) {
    harness::expectRun("voicebankpack",
                       {.name = c.name,
                        .prepare = harness::writes({{"bank.voc", c.bank}}),
                        .args = {"bank.voc"},
                        .out = "",
                        .err = c.err,
                        .status = 1},
                       [](Sandbox& failing, const RunResult&) { EXPECT_FALSE(failing.exists("bank.mp3")); });
  }
}

TEST(Voicebankpack, EncoderKindsAndTheirOutputs) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> voc;
    std::vector<std::string> wave;
    std::string output;
  };
  // lame reads from standard input, while oggenc and flac are given tempfile.raw or tempfile.wav
  // by name. The user's options are translated for each encoder: --abr -b 32 becomes --abr 32 in
  // place of lame's default --vbr-new -b 24, -q 5 becomes --quality=5 for oggenc, and flac's
  // options are passed on as they are.
  const Case cases[] = {
      {{"--mp3", "--abr", "-b", "32", "bank.voc"},
       {"lame", "-t", "-m", "m", "-r", "--bitwidth", "8", "--unsigned", "-s", "22050", "--abr", "32", "-q", "2", "-V", "4", "-B",
        "64", "-", "tempfile.mp3"},
       {"lame", "-t", "-m", "m", "--abr", "32", "-q", "2", "-V", "4", "-B", "64", "-", "tempfile.mp3"},
       "bank.mp3"},
      {{"--vorbis", "-q", "5", "bank.voc"},
       {"oggenc", "--raw", "--raw-chan=1", "--raw-bits=8", "--raw-rate=22050", "--raw-endianness=1", "--quality=5",
        "--output=tempfile.ogg", "tempfile.raw"},
       {"oggenc", "--quality=5", "--output=tempfile.ogg", "tempfile.wav"},
       "bank.ogg"},
      {{"--flac", "--best", "-b", "1152", "bank.voc"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--force-raw-format", "--endian=little",
        "--sign=unsigned", "--bps=8", "--channels=1", "--sample-rate=22050", "--best", "-b", "1152", "-o",
        "tempfile.fla", "tempfile.raw"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--best", "-b", "1152", "-o", "tempfile.fla",
        "tempfile.wav"},
       "bank.fla"},
  };
  // One sample of each kind, so every encoder runs once with a raw command line and once with a
  // WAVE one. Rate byte 0xD2 is 1000000 / 46, about 21739, and is passed on as 22050.
  const std::string bank = singleBank({vocFile("pcm", 0xD2), waveFile("w")}, {0, 1});
  for (const Case& c : cases) {
    harness::expectRun("voicebankpack",
                       {.prepare = harness::writes({{"bank.voc", bank}}),
                        .args = c.args,
                        .status = 0,
                        .fileNames = std::vector<std::string>{c.output, "bank.voc"}},
                       [&c](Sandbox& box, const RunResult&) {
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 2u);  // flac's second run finds its stale output removed
                         EXPECT_EQ(calls[0].args, c.voc);
                         EXPECT_EQ(calls[1].args, c.wave);
                       });
  }
}

// The base name ends at the first '.' of the file-name part; the output lies
// beside the input, and no file named after the base is left.
TEST(Voicebankpack, BaseNamesAndOutputs) {
  struct Case {
    std::string input;
    std::string mode;
    std::string output;
    std::string base;
    std::string encoder;
  };
  // a.b.c becomes a.ogg and v.1.voc becomes v.mp3, since everything from the first dot on is
  // dropped. The dot in sub.d belongs to the directory and does not count, and a name without a
  // dot just gets the extension added.
  const Case cases[] = {
      {"speech.voc", "--mp3", "speech.mp3", "speech.", "lame"},
      {"voicebank", "--mp3", "voicebank.mp3", "voicebank.", "lame"},
      {"a.b.c", "--vorbis", "a.ogg", "a.", "oggenc"},
      {"../data/speech.voc", "--mp3", "../data/speech.mp3", "../data/speech.", "lame"},
      {"sub.d/speech", "--flac", "sub.d/speech.fla", "sub.d/speech.", "flac"},
      {"sub.d/v.1.voc", "--mp3", "sub.d/v.mp3", "sub.d/v.", "lame"},
  };
  const std::string bank = singleBank({vocFile("s")}, {0});
  for (const Case& c : cases) {
    harness::expectRun(
        "voicebankpack",
        {.name = c.input, .prepare = harness::writes({{c.input, bank}}), .args = {c.mode, c.input}, .status = 0},
        [&c](Sandbox& box, const RunResult&) {
          // One sample and entry 0 make a table of 8 bytes, so the encoded sample starts at 8.
          EXPECT_EQ(box.read(c.output), outputBank({0, 8}, {harness::fakeEncoded(c.encoder, "s")}));
          EXPECT_FALSE(box.exists(c.base + "idx"));
          EXPECT_FALSE(box.exists(c.base + "dat"));
          // For the row in ../data neither file is in this map, and erasing a missing key does
          // nothing. Whatever remains after both are erased would be a file the tool left behind.
          std::map<std::string, std::string> left = box.files();  // the working directory only
          left.erase(c.input);
          left.erase(c.output);
          EXPECT_EQ(left.size(), 0u);
        });
  }
}

TEST(Voicebankpack, MacBankConvertsAllButTheLastRecord) {
  const std::string one = vocFile("one");
  const std::string two = waveFile("two");
  const std::string three = vocFile("three", 0xD3);
  const std::string four = waveFile("four");
  // The last record names a data file that does not exist.
  const std::string index = macIndex({{1, 0}, {1, size(one)}, {2, 0}, {2, size(three)}, {7, 99}});
  Sandbox box;
  box.write("voices.idx", index);
  // Positions in the index count from the start of each data file, so `two` lies at size(one) = 33
  // + 3 = 36 in voices1.dat, and `three` starts again at 0 in voices2.dat.
  box.write("voices1.dat", one + two);
  box.write("voices2.dat", three + four);
  const RunResult r = box.run("voicebankpack", {"mac"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The samples are converted in index order, whichever file they lie in. Rate bytes 0xA6 and 0xD3
  // are reported as 11025 and 22050.
  EXPECT_EQ(r.out, vocLines(0, 3) + kLameRaw + "WAV found (pos = " + std::to_string(one.size()) + ") :\n" +
                       kLameWave + vocLines(0, 5, "22050 (d3)") + kLameRaw + "WAV found (pos = " +
                       std::to_string(three.size()) + ") :\n" + kLameWave);
  const uint32_t l1 = size(lame("one"));
  const uint32_t l2 = size(lame(two));
  const uint32_t l3 = size(lame("three"));
  // Five records give five output entries, a table of 20 bytes. Entry 0 is 0, and the sample of
  // the first record goes to entry 1, so the place of the unconverted last record is used up by
  // the shift.
  const std::string expected = outputBank({0, 20, 20 + l1, 20 + l1 + l2, 20 + l1 + l2 + l3},
                                          {lame("one"), lame(two), lame("three"), lame(four)});
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{"voices.idx", index},
                                                             {"voices1.dat", one + two},
                                                             {"voices2.dat", three + four},
                                                             {"simon2.mp3", expected}}));
}

TEST(Voicebankpack, MacBankShortIndexes) {
  struct Case {
    std::string index;
    std::string out;
    int status;
    std::vector<std::string> files;
  };
  // A record takes 6 bytes. With 0 or 5 bytes there is not one whole record, and the index is
  // refused. 11 bytes hold one record and 5 bytes that are ignored; that record is also the last,
  // so an output without samples is written.
  const Case cases[] = {
      {"", "This does not seem to be a valid file\n", 255, {"voices.idx"}},
      {std::string(5, '\1'), "This does not seem to be a valid file\n", 255, {"voices.idx"}},
      {std::string(11, '\1'), "", 0, {"simon2.ogg", "voices.idx"}},  // one record: no sample
  };
  for (const Case& c : cases) {
    harness::expectRun("voicebankpack", {.name = std::to_string(c.index.size()) + " bytes",
                                         .prepare = harness::writes({{"voices.idx", c.index}}),
                                         .args = {"--vorbis", "mac"},
                                         .out = c.out,
                                         .status = c.status,
                                         .fileNames = c.files});
  }
  Sandbox box;
  box.write("voices.idx", std::string(11, '\1'));
  box.run("voicebankpack", {"--flac", "mac"});
  EXPECT_EQ(box.read("simon2.fla"), outputBank({0, 4}, {}));

  Sandbox large;
  // One record over the limit of 32768, which is the same limit as for the table of a single-file
  // bank.
  large.write("voices.idx", std::string(6 * 32769, '\0'));
  const RunResult r = large.run("voicebankpack", {"mac"});
  EXPECT_EQ(r.err, "ERROR: The index has more than 32768 records!\n");
  EXPECT_EQ(r.status, 1);
}

// The encoder removes a data file once it runs: a tool that opened that file
// again for the next record could not.
TEST(Voicebankpack, MacDataFileIsOpenedOncePerRunOfRecords) {
  const std::string a = vocFile("a");
  const std::string b = vocFile("bb");
  Sandbox box;
  // The third record goes back to position 0 of voices1.dat after that file has been removed, so
  // the tool must seek in the file it already holds open. On POSIX systems a removed file stays
  // readable while it is open. The fourth record then has to switch to voices2.dat.
  box.write("voices.idx", macIndex({{1, 0}, {1, size(a)}, {1, 0}, {2, size(a)}, {0, 0}}));
  box.write("voices1.dat", a + b);
  box.write("voices2.dat", a + b);
  box.setEnv("FAKE_ENCODER_REMOVE", "voices1.dat");
  const RunResult r = box.run("voicebankpack", {"mac"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> inputs;
  for (const auto& call : box.encoderCalls()) inputs.push_back(call.input);
  EXPECT_EQ(inputs, (std::vector<std::string>{"a", "bb", "a", "bb"}));
}

// A skipped duplicate may lie in another file than the sample before it: the
// next sample is still read from its own data file, never from the file of
// an earlier record or from the index.
TEST(Voicebankpack, MacDataFileFollowsTheRecordAfterADuplicate) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> records;
    std::vector<std::string> inputs;
  };
  // Every position here is 0, so records differ by file number alone, and {1, 0} next to {2, 0}
  // must not pass for a duplicate. In the second row the first {2, 0} is skipped, and the one
  // after it must still cause the change from voices1.dat to voices2.dat.
  const Case cases[] = {
      {"first record a duplicate", {{1, 0}, {1, 0}, {0, 0}}, {"in file 1"}},
      {"duplicate in another file", {{1, 0}, {2, 0}, {2, 0}, {0, 0}}, {"in file 1", "in file 2"}},
      {"back to the first file", {{1, 0}, {2, 0}, {1, 0}, {0, 0}}, {"in file 1", "in file 2", "in file 1"}},
  };
  for (const Case& c : cases) {
    const harness::Files bank = {{"voices.idx", macIndex(c.records)},
                                 {"voices1.dat", vocFile("in file 1")},
                                 {"voices2.dat", vocFile("in file 2")}};
    harness::expectRun("voicebankpack",
                       {.name = c.name, .prepare = harness::writes(bank), .args = {"mac"}, .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         std::vector<std::string> inputs;
                         for (const auto& call : box.encoderCalls()) inputs.push_back(call.input);
                         EXPECT_EQ(inputs, c.inputs);
                       });
  }
}

TEST(Voicebankpack, FailureRows) {
  // The table is 8 bytes long, so the sample lies at 8, the position in `goodLines`. Rows that
  // fail after the sample has been read start with these lines.
  const std::string good = singleBank({vocFile("abc")}, {0});
  const auto withBank = [good](Sandbox& b) { b.write("bank.voc", good); };
  const std::string goodLines = vocLines(8, 3);
  // Status 255 stands for an input that cannot be opened and for an encoder that fails or leaves
  // no output; bad data in the bank and files that cannot be created end with 1. In every row the
  // input files are all that is left, so neither temporary files nor a partial output survive a
  // failure.
  const harness::ToolCase cases[] = {
      {.name = "missing input",
       .args = {"bank.voc"},
       .out = "Cannot open file: bank.voc\n",
       .err = "bank.voc: No such file or directory\n",
       .status = 255,
       .fileNames = std::vector<std::string>{}},
      {.name = "missing voices.idx, a file named mac present",
       .prepare = [](Sandbox& b) { b.write("mac", ""); },
       .args = {"mac"},
       .out = "Cannot open file: voices.idx\n",
       .err = "voices.idx: No such file or directory\n",
       .status = 255,
       .fileNames = {"mac"}},
      {.name = "missing data file",
       .prepare =
           [](Sandbox& b) {
             // Two records, because the last one has no sample. The first is still read although
             // the last one equals it, and so voices3.dat is asked for.
             b.write("voices.idx", macIndex({{3, 0}, {3, 0}}));
           },
       .args = {"mac"},
       .out = "Cannot open file: voices3.dat\n",
       .err = "voices3.dat: No such file or directory\n",
       .status = 255,
       .fileNames = {"voices.idx"}},
      {.name = "entry inside the table",
       .prepare = [](Sandbox& b) { b.write("bank.voc", ByteWriter().u32le(0).u32le(4).raw(vocFile("x")).str()); },
       .args = {"bank.voc"},
       .out = "",
       .err = "ERROR: Unexpected data at offset: 4!\n",
       .status = 1,
       .fileNames = {"bank.voc"}},
      {.name = "entry past the end after a good one",
       .prepare =
           [](Sandbox& b) {
             // The table is 12 bytes long and its first sample is good, so that sample is encoded
             // before the bad entry is met. Entries are not checked in advance, and the offset is
             // printed as an unsigned number: 0xFFFFFFF0 is 4294967280.
             b.write("bank.voc", ByteWriter().u32le(0).u32le(12).u32le(0xFFFFFFF0).raw(vocFile("abc")).str());
           },
       .args = {"bank.voc"},
       .out = vocLines(12, 3) + kLameRaw,
       .err = "ERROR: Unexpected data at offset: 4294967280!\n",
       .status = 1,
       .fileNames = {"bank.voc"}},
      {.name = "compressed VOC data",
       .prepare = [](Sandbox& b) { b.write("bank.voc", singleBank({vocFile("abc", 0xA6, 1)}, {0})); },
       .args = {"bank.voc"},
       .out = "VOC found (pos = 8) :\n Sound Data\n - length = 3\n - sample rate = 11025 (a6)\n - compression = 4bits "
              "(01)\n",
       .err = "ERROR: Cannot handle compressed VOC data!\n",
       .status = 1,
       .fileNames = {"bank.voc"}},
      {.name = "encoder fails",
       .prepare = [&](Sandbox& b) { withBank(b), b.setEnv("FAKE_ENCODER_FAIL", "1"); },
       .args = {"bank.voc"},
       .out = goodLines +
              "Got error from encoder. (check your parameters)\n"
              "Encoder Commandline: lame -t -m m -r --bitwidth 8 --unsigned -s 11025 --vbr-new -b 24 -q 2 -V 4 -B 64 "
              "- tempfile.mp3 \n",
       .err = "fake lame: failing as asked\nlame ended with status 1\n",
       .status = 255,
       .fileNames = {"bank.voc"}},
      {.name = "encoder writes no output",
       .prepare = [&](Sandbox& b) { withBank(b), b.setEnv("FAKE_ENCODER_NO_OUTPUT", "1"); },
       .args = {"bank.voc"},
       .out = goodLines + kLameRaw + "Can't open file tempfile.mp3 for reading!\n",
       .err = "tempfile.mp3: No such file or directory\n",
       .status = 255,
       .fileNames = {"bank.voc"}},
      {.name = "raw file cannot be made",
       .prepare = [&](Sandbox& b) { withBank(b), b.makeDir("tempfile.raw"); },
       .args = {"bank.voc"},
       .out = "VOC found (pos = 8) :\nCan't open file tempfile.raw for writing!\n",
       .err = "tempfile.raw: Is a directory\n",
       .status = 1,
       .fileNames = {"bank.voc"}},
      {.name = "output cannot be made",
       .prepare = [&](Sandbox& b) { withBank(b), b.makeDir("bank.mp3"); },
       .args = {"bank.voc"},
       .out = goodLines + kLameRaw + "Can't open file bank.mp3 for writing!\n",
       .err = "bank.mp3: Is a directory\n",
       .status = 1,
       .fileNames = {"bank.voc"}},
  };
  harness::expectRuns("voicebankpack", cases);
}

// Files named after the bank's base name are the user's: the encoded
// samples wait in a hidden file of the run's own, so these stay as they
// were, on success and on failure alike, and may be the input itself.
TEST(Voicebankpack, LeavesFilesNamedAfterTheBankAlone) {
  const std::string bank = singleBank({vocFile("abc")}, {0});
  const std::string converted = outputBank({0, 8}, {harness::fakeEncoded("lame", "abc")});
  struct Case {
    const char* name;
    std::string input;
    std::map<std::string, std::string> env;
    int status;
    harness::Files after;
  };
  const harness::Files own = {{"speech.dat", "the user's data"}, {"speech.idx", "the user's index"}};
  // insert() keeps a key that is already there, so a file given in `files` wins over the one of
  // the same name in `own`.
  const auto with = [&own](harness::Files files) {
    files.insert(own.begin(), own.end());
    return files;
  };
  const Case cases[] = {
      {"beside the bank", "speech.voc", {}, 0, with({{"speech.voc", bank}, {"speech.mp3", converted}})},
      {"the encoder fails", "speech.voc", {{"FAKE_ENCODER_FAIL", "1"}}, 255, with({{"speech.voc", bank}})},
      {"the bank named like the index", "speech.idx", {}, 0,
       {{"speech.dat", "the user's data"}, {"speech.idx", bank}, {"speech.mp3", converted}}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    for (const auto& [name, bytes] : own) box.write(name, bytes);
    // Written after the user's files on purpose: in the last row the input is speech.idx, and the
    // bank must replace the text written there by the loop above.
    box.write(c.input, bank);
    for (const auto& [name, value] : c.env) box.setEnv(name, value);
    const RunResult r = box.run("voicebankpack", {"--mp3", c.input});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(box.files(), c.after) << c.name;
  }
}

// The temporary files are written while the input is read and deleted at the
// end, and the output replaces what bears its name: none may be the input,
// and the output may be no temporary file.
TEST(Voicebankpack, RefusesNamesThatWouldLoseData) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::string out;
  };
  // Names are compared by the file they lead to and not by their spelling: sub/../bank.ogg is
  // found to be bank.ogg. The input is checked first: tempfile.wav would also give the output
  // tempfile.mp3, but the message names the input.
  const Case cases[] = {
      {"tempfile.wav", {"tempfile.wav"}, "The input file tempfile.wav is one of the temporary files of this tool\n"},
      {"tempfile.voc", {"tempfile.voc"},
       "The output file tempfile.mp3 would be one of the temporary files of this tool\n"},
      {"tempfile.voc", {"--flac", "sub/../tempfile.voc"},
       "The output file sub/../tempfile.fla would be one of the temporary files of this tool\n"},
      {"bank.mp3", {"bank.mp3"}, "The output file bank.mp3 would overwrite the input file\n"},
      {"bank.ogg", {"--vorbis", "sub/../bank.ogg"}, "The output file sub/../bank.ogg would overwrite the input file\n"},
  };
  const std::string bank = singleBank({vocFile("abc")}, {0});
  for (const Case& c : cases) {
    const auto prepare = [&c, &bank](Sandbox& box) {
      // Without this directory the paths through sub/.. would not lead to the input.
      box.makeDir("sub");
      box.write(c.file, bank);
    };
    harness::expectRun("voicebankpack",
                       {.name = c.file,
                        .prepare = prepare,
                        .args = c.args,
                        .out = c.out,
                        .status = 1,
                        .files = harness::Files{{c.file, bank}}},
                       [](Sandbox& box, const RunResult&) { EXPECT_TRUE(box.encoderCalls().empty()); });
  }
}

// 24 samples, VOC and WAVE, some at an inexact VOC rate (a warning on
// standard error), with neighbouring duplicate entries. The `marked` sample
// holds "ZZ" for an encoder that fails on it.
std::string manySampleBank(std::vector<size_t>& entries, size_t marked = SIZE_MAX) {
  // Appends to `entries`, which the caller must pass in empty. The 24 samples give 28 entries, as
  // samples 2, 8, 14 and 20 are named twice, and the caller needs that number for the table's size
  // and the status line.
  std::vector<std::string> samples;
  for (size_t i = 0; i < 24; ++i) {
    // Each body has its own length, 1 to 24, and its own letter, 'a' to 'x', so a sample that ends
    // up in the wrong place changes the output. The mark has to be sample 1 or later, since sample
    // 0 is a single byte and cannot hold "ZZ". The default SIZE_MAX marks none.
    const std::string body(1 + i, i == marked ? 'Z' : static_cast<char>('a' + i));
    // Every third sample is a WAVE file. Rate byte 0x9C means 10000 samples a second and is used
    // for the VOC samples 1, 11 and 16; samples 6 and 21 match the second test as well but are
    // WAVE files, which have no such byte.
    samples.push_back(i % 3 == 0 ? waveFile(body) : vocFile(body, i % 5 == 1 ? 0x9C : 0xA6));
    entries.push_back(i);
    if (i % 6 == 2) entries.push_back(i);
  }
  return singleBank(samples, entries);
}

// Records 1 .. 15 in three data files, each file holding five VOC files, one
// of them at an inexact rate.
void writeManySampleMacBank(Sandbox& box) {
  std::vector<std::pair<uint16_t, uint32_t>> records;
  for (uint16_t file = 1; file <= 3; ++file) {
    std::string data;
    for (int k = 0; k < 5; ++k) {
      // The position is taken before the sample is appended, so it is where the sample will start.
      // Within a file the positions all differ, so this bank has no duplicates.
      records.push_back({file, size(data)});
      data += vocFile(std::string(static_cast<size_t>(3 * file + k), static_cast<char>('0' + k)), k == 2 ? 0x9C : 0xA6);
    }
    box.write("voices" + std::to_string(file) + ".dat", data);
  }
  records.push_back({0, 0});  // the last record has no sample
  box.write("voices.idx", macIndex(records));
}

TEST(Voicebankpack, JobsGiveTheSequentialResult) {
  std::vector<size_t> entries;
  const std::string bank = manySampleBank(entries);
  const auto single = [&](Sandbox& b) { b.write("bank.voc", bank); };
  struct Case {
    std::function<void(Sandbox&)> prepare;
    std::vector<std::string> sequential;
    std::vector<std::string> parallel;
  };
  // --jobs stands behind the encoder choice, which must come first, and may be mixed with the
  // encoder's own options. The mac row makes the jobs work across three data files.
  const Case cases[] = {
      {single, {"bank.voc"}, {"--jobs", "4", "bank.voc"}},
      {single, {"--vorbis", "-q", "4", "bank.voc"}, {"--vorbis", "--jobs", "3", "-q", "4", "bank.voc"}},
      {single, {"--flac", "--best", "bank.voc"}, {"--flac", "--jobs", "5", "--best", "bank.voc"}},
      {writeManySampleMacBank, {"--silent", "mac"}, {"--silent", "--jobs", "4", "mac"}},
  };
  for (const Case& c : cases) {
    const jobruns::Run one = jobruns::run("voicebankpack", c.sequential, c.prepare);
    ASSERT_EQ(one.result.status, 0) << one.result.out << one.result.err;
    // The banks contain inexact rates, so there must be warnings. If standard error were empty,
    // comparing it between the two runs would prove nothing about the order of warnings.
    EXPECT_NE(one.result.err, "");
    const jobruns::Run many = jobruns::run("voicebankpack", c.parallel, c.prepare);
    jobruns::expectSameRun(one, many, c.parallel[c.parallel.size() - 2]);
    // Shows that the second run really worked with the separate temporary names of its jobs; a
    // tool that ignored --jobs would pass the comparison above.
    EXPECT_TRUE(many.usedSlotNames);
  }
}

// Both streams on one console, as on a terminal: each sample's lines, its
// warnings and what its encoder printed keep the order of a run of one.
TEST(Voicebankpack, JobsKeepBothStreamsInOrderOnOneConsole) {
  std::vector<size_t> entries;
  const std::string bank = manySampleBank(entries);
  const auto prepare = [&](Sandbox& b) {
    b.write("bank.voc", bank);
    // Standard error now lands in `out` too, which is why `err` is expected to be empty below and
    // the warnings are looked for in `out`.
    b.mergeStreams();
  };
  const jobruns::Run one = jobruns::run("voicebankpack", {"bank.voc"}, prepare);
  const jobruns::Run four = jobruns::run("voicebankpack", {"--jobs", "4", "bank.voc"}, prepare);
  ASSERT_EQ(one.result.status, 0) << one.result.out;
  EXPECT_EQ(one.result.err, "");
  EXPECT_NE(one.result.out.find("WARNING: "), std::string::npos) << one.result.out;
  jobruns::expectSameRun(one, four, "one console");
}

// The encoder fails on the marked sample: the console of a run of one
// encoder, but for the slot's names in the failing command line; status -1.
TEST(Voicebankpack, JobsStopAtTheFirstFailingSample) {
  std::vector<size_t> entries;
  // Sample 14 is a VOC file of 15 'Z' bytes that is named by two neighbouring entries. The first
  // is skipped as a duplicate, so the encoder meets the mark once, after samples 0 to 13 have been
  // converted.
  const std::string bank = manySampleBank(entries, 14);
  const auto prepare = [&](Sandbox& b) { b.write("bank.voc", bank); };
  const std::map<std::string, std::string> failOnMark = {{"FAKE_ENCODER_FAIL_ON", "ZZ"}};
  const jobruns::Run one = jobruns::run("voicebankpack", {"bank.voc"}, prepare, failOnMark);
  const jobruns::Run four = jobruns::run("voicebankpack", {"--jobs", "4", "bank.voc"}, prepare, failOnMark);
  EXPECT_NE(one.result.out.find("Got error from encoder. (check your parameters)\n"), std::string::npos)
      << one.result.out;
  jobruns::expectSameFailure(one, four, "sample 14");
}

// A run that stops while a sample is being read shows what a run of one
// encoder at a time shows: every sample before it, then its own lines and
// the error.
TEST(Voicebankpack, JobsStopAtASampleThatCannotBeRead) {
  std::vector<size_t> entries;
  const std::string bank = manySampleBank(entries);
  ByteWriter w;
  w.raw(bank);
  // Entry 14 is at byte 56 of the table. Because samples 2 and 8 take two entries each, it
  // belonged to sample 11, so eleven samples are good before the error. The new value 4 lies
  // inside the table of 29 entries, or 116 bytes.
  w.patch32le(4 * 14, 4);  // entry 14 points into the table
  const std::string unexpected = w.str();
  std::vector<std::string> compressedSamples;
  std::vector<size_t> compressedEntries;
  for (size_t i = 0; i < 20; ++i) {
    // Sample 11 has a compression byte other than 0, so eleven good samples come before it and
    // eight after it. The lengths differ, so no two samples are alike.
    compressedSamples.push_back(vocFile(std::string(i + 1, 'c'), 0xA6, i == 11 ? 2 : 0));
    compressedEntries.push_back(i);
  }
  const std::string compressed = singleBank(compressedSamples, compressedEntries);
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> prepare;
    std::string input;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"unexpected data", [&](Sandbox& b) { b.write("bank.voc", unexpected); }, "bank.voc",
       "ERROR: Unexpected data at offset: 4!\n", 1},
      {"compressed VOC data", [&](Sandbox& b) { b.write("bank.voc", compressed); }, "bank.voc",
       "ERROR: Cannot handle compressed VOC data!\n", 1},
      {"missing data file",
       [](Sandbox& b) {
         writeManySampleMacBank(b);
         // The index still names voices3.dat, so the ten samples of the first two files are good
         // and the failure comes when the third file is to be opened.
         std::filesystem::remove(b.path("voices3.dat"));
       },
       "mac", "", 255},
  };
  for (const Case& c : cases) {
    const jobruns::Run one = jobruns::run("voicebankpack", {c.input}, c.prepare);
    const jobruns::Run four = jobruns::run("voicebankpack", {"--jobs", "4", c.input}, c.prepare);
    EXPECT_EQ(one.result.status, c.status) << c.name;
    const std::string& err = one.result.err;
    // Just the end of standard error is checked, because warnings about earlier samples may come
    // first. min() keeps the start from wrapping below zero when less was printed than expected.
    // For the missing data file the expected end is empty and always matches; there, the
    // comparison of the two runs does the checking.
    EXPECT_EQ(err.substr(err.size() - std::min(err.size(), c.err.size())), c.err) << c.name;
    EXPECT_EQ(four.result.out, one.result.out) << c.name;
    EXPECT_EQ(four.result.err, one.result.err) << c.name;
    EXPECT_EQ(four.result.status, one.result.status) << c.name;
  }
}

TEST(Voicebankpack, RefusesTheTemporaryFilesOfEveryJob) {
  Sandbox box;
  const std::string bank = singleBank({vocFile("abc")}, {0});
  // This name is a temporary one because of --jobs 4, so the tool has to check the names of all
  // its jobs and not just those of a run with one encoder.
  box.write("tempfile-3.raw", bank);
  const RunResult r = box.run("voicebankpack", {"--jobs", "4", "tempfile-3.raw"});
  EXPECT_EQ(r.out, "The input file tempfile-3.raw is one of the temporary files of this tool\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{"tempfile-3.raw", bank}}));
}

// On a terminal a status line counts the entries after entry 0, duplicates
// among them.
TEST(Voicebankpack, StatusLineOnATerminal) {
  std::vector<size_t> entries;
  const std::string bank = manySampleBank(entries);
  // The total is 28: the 24 samples and the 4 duplicate entries, without entry 0. The encoder runs
  // just 24 times, so skipped entries must be counted as done too.
  EXPECT_TRUE(harness::showsStatusLine("voicebankpack", {"--jobs", "4", "bank.voc"},
                                       [&](Sandbox& box) { box.write("bank.voc", bank); },
                                       "0/" + std::to_string(entries.size()) + " samples (0%), 0:00 elapsed"));
}

// Interrupted, beside a second run, without its encoder, with its input
// cut short or its disk full, or with links under its temporary names:
// nothing is lost.
TEST(Voicebankpack, LosesNothingUnderFaults) {
  // The five samples have the same bytes but lie at five positions, 24 and then every 3033 bytes.
  // Duplicates are told by position and not by content, so each one is encoded.
  const std::vector<std::string> samples(5, vocFile(std::string(3000, '\x80')));
  faults::SoundTool voicebankpack = {
      "voicebankpack", {"bank.voc"}, {"--jobs", "3", "bank.voc"},
      [samples](Sandbox& b) { b.write("bank.voc", singleBank(samples, {0, 1, 2, 3, 4})); }, "bank.mp3", "lame", 2, ".",
      "bank.voc", 5};
  // Both sets of names are listed, those of a run without --jobs and those of one job, since the
  // tool is tried with both command lines.
  voicebankpack.temporaries = {"tempfile.raw", "tempfile.wav", "tempfile.mp3", "tempfile-1.raw", "tempfile-1.mp3"};
  faults::expectNothingLost(voicebankpack, "Can't write file bank.mp3!\n", 1);
}

}  // namespace
