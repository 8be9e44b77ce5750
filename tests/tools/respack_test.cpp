// respack, run as a black box with the fake encoders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "faults.h"
#include "job_runs.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// UsageCases compares this with stderr as a whole, so a changed space or blank line in the tool's
// help fails every row there. The MP3 defaults quoted here (24, 64, 4, 2 and VBR) are the values
// that kDefaultLame expects on the command line, so change both together.
const std::string kUsage =
    "\nUsage: respack <params> [<file> | mac]\n"
    "\nParams:\n"
    "--mp3        encode to MP3 format (default)\n"
    "--vorbis     encode to Vorbis format\n"
    "--flac       encode to Flac format\n"
    "(If one of these is specified, it must be the first parameter.)\n"
    "\nMP3 mode params:\n"
    "-b <rate>    <rate> is the target bitrate(ABR)/minimal bitrate(VBR) (default:24)\n"
    "-B <rate>    <rate> is the maximum VBR/ABR bitrate (default:64)\n"
    "--vbr        LAME uses the VBR mode (default)\n"
    "--abr        LAME uses the ABR mode\n"
    "-V <value>   specifies the value (0 - 9) of VBR quality (0=best) (default:4)\n"
    "-q <value>   specifies the MPEG algorithm quality (0-9; 0=best) (default:2)\n"
    "--silent     the output of LAME is hidden (default:disabled)\n"
    "\nVorbis mode params:\n"
    "-b <rate>    <rate> is the nominal bitrate (default:unset)\n"
    "-m <rate>    <rate> is the minimum bitrate (default:unset)\n"
    "-M <rate>    <rate> is the maximum bitrate (default:unset)\n"
    "-q <value>   specifies the value (0 - 10) of VBR quality (10=best) (default:3)\n"
    "--silent     the output of oggenc is hidden (default:disabled)\n"
    "\nFlac mode params:\n"
    "[params]     optional Arguments passed to the Encoder\n"
    "             recommended is: --best -b 1152\n"
    "\n--help     this help message\n"
    "\n\nIf a parameter is not given the default value is used\n"
    "If using VBR mode for MP3 -b and -B must be multiples of 8; the maximum is 160!\n" + usageTail("respack");

// The whole argument list, program name first, for a run that names no mode and no option. The
// lone "-" makes lame read the record from standard input, while the encoded result goes to a
// named file. FailureRows and JobsStopAtTheFirstFailingRecord spell the same command as text and
// must follow any change made here.
const std::vector<std::string> kDefaultLame = {"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "-q", "2",
                                               "-V", "4",   "-B", "64", "-", "tempfile.mp3"};

// One row of the table at the end of a resource file: where a record starts, counted from the
// start of the file, and its length in bytes. Each row takes 8 bytes on disk, two little-endian
// 32-bit numbers.
struct Entry {
  uint32_t offset;
  uint32_t size;
};

// A resource file: `body` (record contents, gaps and all), then the table of
// `entries` and the trailer.
std::string resourceFile(const std::string& body, const std::vector<Entry>& entries) {
  // The entries are written as given and not checked against the body, so that tests can build
  // tables with repeated, overlapping or outlying records. The file is body + 8 per entry + 8
  // bytes long: kWave with one entry gives 12 + 8 + 8 = 28.
  ByteWriter w;
  w.raw(body);
  for (const Entry& e : entries) w.u32le(e.offset).u32le(e.size);
  // The trailer names the offset of the table, which is the length of the body, and then the
  // number of entries.
  w.u32le(static_cast<uint32_t>(body.size())).u32le(static_cast<uint32_t>(entries.size()));
  return w;
}

// The table and trailer that out.res ends with, for records of these sizes.
std::string newTable(const std::vector<uint32_t>& sizes) {
  // The tool stores records without gaps in table order, so each offset is the sum of the sizes
  // before it. Sizes {18, 4, 8} give offsets 0, 18 and 22, and the trailer then holds 30 and 3.
  ByteWriter w;
  uint32_t offset = 0;
  for (uint32_t size : sizes) {
    w.u32le(offset).u32le(size);
    offset += size;
  }
  // After the loop the running offset is the total of all sizes, which is where the new table
  // itself begins. With no sizes both numbers are 0.
  w.u32le(offset).u32le(static_cast<uint32_t>(sizes.size()));
  return w;
}

// What the tool prints about the input once the layout has been accepted and before it handles a
// record. Offsets and sizes are the raw values of the table, even where a record reaches past the
// end of the file. The word "tabel" is part of the text compared.
std::string listing(uint64_t fileSize, uint32_t tableOffset, const std::vector<Entry>& entries) {
  std::string out = "filesize: " + std::to_string(fileSize) + "\ntabel offset: " + std::to_string(tableOffset) +
                    "\nnumber of records: " + std::to_string(entries.size()) + "\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += "record: " + std::to_string(i) + ", offset: " + std::to_string(entries[i].offset) +
           ", size: " + std::to_string(entries[i].size) + "\n";
  }
  return out;
}

// The line for one stored record; offset and size are those in out.res, not those in the input.
// WAVE records pass an empty label, because "Wave file: " is printed before the encoder runs and
// the encoder's own line comes between.
std::string stored(const char* label, uint32_t offset, size_t size) {
  return std::string(label) + "Offset: " + std::to_string(offset) + ", Size: " + std::to_string(size) + "\n";
}

// A WAVE record cut down to its 12 header bytes; the length field of 4 covers just the word
// "WAVE". Several tests hold the number 18 for the size that the fake lame makes of it, so those
// literals depend on these bytes.
const std::string kWave = ByteWriter().tag("RIFF").u32le(4).tag("WAVE").str();

// The input is a valid file with no records, so a refusal can come from the arguments alone. In
// {"-b", "x.res"} the file name is taken as the value of -b and no file is left; in {"x.res",
// "-b", "64"} the options come too late, after the file.
TEST(Respack, UsageCases) {
  // A word that is no option is named before the usage text.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"--help", "x.res"}, ""},
      {{"--flac"}, ""},
      {{"--vorbis"}, ""},
      {{"-q", "5", "--vorbis", "x.res"}, "unknown option: --vorbis\n"},  // the mode word counts first only
      {{"--silent", "--flac", "x.res"}, "unknown option: --flac\n"},
      {{"--vorbis", "-V", "3", "x.res"}, "unknown option: -V\n"},
      {{"x.res", "y.res"}, ""},
      {{"x.res", "-b", "64"}, ""},
      {{"-b", "x.res"}, ""},
  };
  for (const auto& [args, err] : cases) {
    // Finding x.res alone afterwards shows that out.res was not even created.
    harness::expectRun("respack", {.prepare = harness::writes({{"x.res", resourceFile("", {})}}),
                                   .args = args,
                                   .out = kUsage,
                                   .err = err,
                                   .status = 2,
                                   .fileNames = {"x.res"}});
  }
}

// Records of every kind, in an order other than that of their bytes, one of
// them listed twice, and bytes before and between them that no record covers.
TEST(Respack, ListsClassifiesAndRepacksAMixedFile) {
  const std::string form = "FORMxmid";
  // The literal ends after \x01 because a hex escape takes in every hex digit that follows: in
  // "\x01data" the letters d and a would become part of the number. The fourth byte is not 'S',
  // yet the record is expected to count as Ogg.
  const std::string ogg = std::string("Ogg\x01", 4) + "data";
  const std::string other = "hello";
  // Shares three letters with RIFF but must be reported as unknown and copied, not encoded.
  const std::string rifx = "RIFXabcd";
  const std::string oggs = "OggS";
  const std::string body = "HDR!" + kWave + form + "--" + ogg + other + rifx + oggs;
  // In table order: the wave, the short OggS record from the end of the body, XMIDI, the unknown
  // text, Ogg, RIFX, and the XMIDI record once more.
  const std::vector<Entry> entries = {{4, 12}, {47, 4}, {16, 8}, {34, 5}, {26, 8}, {39, 8}, {16, 8}};
  const std::string input = resourceFile(body, entries);
  // The listing below and the entries above are worked out by hand for this layout: 4 + 12 + 8 + 2
  // + 8 + 5 + 8 + 4 = 51. If a piece changes length, stop here instead of failing on every later
  // line.
  ASSERT_EQ(body.size(), 51u);

  Sandbox box;
  box.write("data.res", input);
  const RunResult r = box.run("respack", {"data.res"});
  const std::string encoded = harness::fakeEncoded("lame", kWave);
  // The new offsets add up the stored sizes 18, 4, 8, 5, 8 and 8. The last one, 51, only happens
  // to equal the table offset of the input.
  EXPECT_EQ(r.out, listing(input.size(), 51, entries) + "Wave file: fake lame: - -> tempfile.mp3\n" +
                       stored("", 0, encoded.size()) + stored("Ogg file: ", 18, 4) + stored("XMIDI file: ", 22, 8) +
                       stored("unknown file: ", 30, 5) + stored("Ogg file: ", 35, 8) +
                       stored("unknown file: ", 43, 8) + stored("XMIDI file: ", 51, 8) + "Done!\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  // Only the WAVE record may reach an encoder, and it must arrive there byte for byte.
  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, kDefaultLame);
  EXPECT_EQ(calls[0].input, kWave);

  // out.res follows the table, not the byte order: the record listed twice is stored twice, and
  // "HDR!" and "--" are gone. tempfile.wav holds the last record of the table, here XMIDI, so
  // records that are never encoded pass through it too.
  const std::map<std::string, std::string> files = {
      {"data.res", input},
      {"out.res", encoded + oggs + form + other + ogg + rifx + form + newTable({18, 4, 8, 5, 8, 8, 8})},
      {"tempfile.mp3", encoded},  // the temporary files stay
      {"tempfile.wav", form},
  };
  EXPECT_EQ(box.files(), files);
}

TEST(Respack, EncoderCommandPerMode) {
  // `encoder` is the complete expected command, and its first word also selects the fake whose
  // output the check rebuilds. `output` is the temporary file that this encoder writes.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> encoder;
    std::string output;
  };
  // The tool builds the lame and oggenc commands in an order of its own: --max-bitrate comes
  // before --quality although -q was typed first. An ABR rate of 100 is expected to arrive as 96.
  // The flac parameters are handed on unchanged, after the fixed ones.
  const Case cases[] = {
      {{"--mp3", "--abr", "-b", "100", "--silent", "r.res"},
       {"lame", "-t", "-m", "m", "--abr", "96", "--silent", "-q", "2", "-V", "4", "-B", "64", "-",
        "tempfile.mp3"},
       "tempfile.mp3"},
      {{"--vorbis", "-q", "7", "-M", "200", "r.res"},
       {"oggenc", "--max-bitrate=200", "--quality=7", "--output=tempfile.ogg", "tempfile.wav"},
       "tempfile.ogg"},
      {{"--flac", "--best", "-b", "1152", "r.res"},
       {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", "--best", "-b", "1152", "-o", "tempfile.fla",
        "tempfile.wav"},
       "tempfile.fla"},
  };
  for (const Case& c : cases) {
    // Two WAVE records: flac's second run finds its first output removed.
    harness::expectRun("respack",
                       {.name = c.output,
                        .prepare = harness::writes({{"r.res", resourceFile(kWave, {{0, 12}, {0, 12}})}}),
                        .args = c.args,
                        .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         // Both table entries name the same 12 bytes, yet each is encoded on its
                         // own; a result reused from the first record would leave one call here.
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 2u);
                         EXPECT_EQ(calls[0].args, c.encoder);
                         EXPECT_EQ(calls[1].args, c.encoder);
                         const std::string encoded = harness::fakeEncoded(c.encoder[0], kWave);
                         const uint32_t size = static_cast<uint32_t>(encoded.size());
                         // Two copies one after the other, at offsets 0 and `size`, followed by
                         // the table.
                         EXPECT_EQ(box.read("out.res"), encoded + encoded + newTable({size, size}));
                         EXPECT_EQ(box.read(c.output), encoded);
                       });
  }
}

// The smallest accepted input: table offset 0, no records, 0 + 0 + 8 = 8 bytes.
TEST(Respack, TrailerAloneGivesATrailerAlone) {
  Sandbox box;
  box.write("mac", ByteWriter().u32le(0).u32le(0).str());  // "mac" is a file name like any other
  // Longer than the new result, so bytes left over from it would show in the comparison below.
  box.write("out.res", "an older output");
  const RunResult r = box.run("respack", {"mac"});
  EXPECT_EQ(r.out, "filesize: 8\ntabel offset: 0\nnumber of records: 0\nDone!\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("out.res"), std::string(8, '\0'));
  // Without a record no temporary file is made.
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"mac", "out.res"}));
}

// A record may start at the very end of the file, and one that starts inside
// it may run past its end: the copy stops there and the table says so.
TEST(Respack, RecordsAtAndPastTheEndOfTheFile) {
  // The file is 7 + 3 * 8 + 8 = 39 bytes long. Offset 39 is its very end and still allowed. Size
  // 39 at offset 5 is allowed because it does not exceed the file size, but only 39 - 5 = 34 bytes
  // are there to copy.
  const std::vector<Entry> entries = {{39, 0}, {5, 39}, {0, 0}};
  const std::string input = resourceFile("RIFXxyz", entries);
  ASSERT_EQ(input.size(), 39u);
  Sandbox box;
  box.write("r.res", input);
  const RunResult r = box.run("respack", {"r.res"});
  EXPECT_EQ(r.out, listing(39, 7, entries) + stored("unknown file: ", 0, 0) +
                       stored("unknown file: ", 0, 34) + stored("unknown file: ", 34, 0) + "Done!\n");
  EXPECT_EQ(r.status, 0);
  // The cut record is "yz" followed by the input's own table and trailer, since a record may cover
  // those bytes as well.
  EXPECT_EQ(box.read("out.res"), input.substr(5) + newTable({0, 34, 0}));
  EXPECT_TRUE(box.encoderCalls().empty());
}

// Exit status 1 stands for a file that cannot be opened, created or written, 2 for a damaged
// resource file, and 255 for an encoder that fails or leaves no output. Unlike a successful run, a
// failed one leaves no temporary files behind.
TEST(Respack, FailureRows) {
  struct Case {
    const char* name;
    std::string input;
    std::function<void(Sandbox&)> prepare;
    std::string out;
    int status;
    std::vector<std::string> files;
  };
  const auto nothing = [](Sandbox&) {};
  const std::string onlyInput = "r.res";
  // 4 + 8 + 8 = 20 bytes; the trailer claims two records.
  const std::string shortTable = ByteWriter().raw("abcd").u32le(0).u32le(4).u32le(4).u32le(2).str();
  // 0 + 8·2^29 + 8 and 2^32 - 8 + 8·2 + 8 both equal the file size modulo 2^32.
  const std::string wrapsByCount = ByteWriter().u32le(0).u32le(0x20000000).str();
  // 0xFFFFFFF8 + 16 + 8 is 2^32 + 16, which 32-bit arithmetic cuts to 16, the real file size. A
  // check done in 32 bits would accept this file and the one above, and go on to a table that is
  // not there.
  const std::string wrapsByOffset = ByteWriter().zeros(8).u32le(0xFFFFFFF8).u32le(2).str();
  const std::string wave = resourceFile(kWave, {{0, 12}});
  // Start of the output in every row whose table is accepted and whose failure comes later.
  const std::string waveListing = listing(wave.size(), 12, {{0, 12}});
  // Offsets and sizes are checked for all records before anything is stored: the row with offset
  // 29 in a 28-byte file has a good first record, and still no out.res appears. On the full device
  // the record's line is printed first and the write error follows. The expected names leave out
  // the directory or device that a row puts in place of a file.
  const Case cases[] = {
      {"missing input", "", [](Sandbox& b) { std::remove(b.path("r.res").c_str()); }, "Cannot open file: r.res\n",
       1, {}},
      {"shorter than the trailer", "1234567", nothing, "filesize: 7\nSomething's wrong with your resource file..\n",
       2, {onlyInput}},
      {"table does not end at the trailer", shortTable, nothing,
       "filesize: 20\ntabel offset: 4\nnumber of records: 2\nSomething's wrong with your resource file..\n", 2,
       {onlyInput}},
      {"layout sum wraps by the count", wrapsByCount, nothing,
       "filesize: 8\ntabel offset: 0\nnumber of records: 536870912\nSomething's wrong with your resource file..\n",
       2, {onlyInput}},
      {"layout sum wraps by the offset", wrapsByOffset, nothing,
       "filesize: 16\ntabel offset: 4294967288\nnumber of records: 2\nSomething's wrong with your resource file..\n",
       2, {onlyInput}},
      {"offset one past the end", resourceFile("abcd", {{0, 4}, {29, 0}}), nothing,
       listing(28, 4, {{0, 4}, {29, 0}}) + "The offset points outside the file!", 2, {onlyInput}},
      {"size one past the file size", resourceFile("abcd", {{0, 21}}), nothing,
       listing(20, 4, {{0, 21}}) + "The offset points outside the file!", 2, {onlyInput}},
      {"encoder fails", wave, [](Sandbox& b) { b.setEnv("FAKE_ENCODER_FAIL", "1"); },
       waveListing + "Wave file: Got error from encoder. (check your parameters)\n"
                     "Encoder Commandline: lame -t -m m --vbr-new -b 24 -q 2 -V 4 -B 64 - tempfile.mp3 \n",
       255, {onlyInput}},
      {"encoder writes nothing", wave, [](Sandbox& b) { b.setEnv("FAKE_ENCODER_NO_OUTPUT", "1"); },
       waveListing + "Wave file: fake lame: - -> tempfile.mp3\nCan't open file tempfile.mp3 for reading!\n",
       255, {onlyInput}},
      {"out.res cannot be created", wave, [](Sandbox& b) { b.makeDir("out.res"); },
       waveListing + "Can't open file out.res for writing!\n", 1, {onlyInput}},
      {"tempfile.wav cannot be created", wave, [](Sandbox& b) { b.makeDir("tempfile.wav"); },
       waveListing + "Wave file: Can't open file tempfile.wav for writing!\n", 1, {onlyInput}},
      {"out.res cannot be written", wave,
       [](Sandbox& b) { b.makeFullDevice("out.res"); },
       waveListing + "Wave file: fake lame: - -> tempfile.mp3\nOffset: 0, Size: 18\n"
                     "Can't write file out.res!\n",
       1, {onlyInput}},
  };
  for (const Case& c : cases) {
    // The input is written first, because the row "missing input" works by removing it again.
    const auto prepare = [&c](Sandbox& box) {
      box.write("r.res", c.input);
      c.prepare(box);
    };
    harness::expectRun("respack", {.name = c.name,
                                   .prepare = prepare,
                                   .args = {"r.res"},
                                   .out = c.out,
                                   .status = c.status,
                                   .fileNames = c.files});
  }
}

// The input may not be a file that the run creates while it reads the input.
TEST(Respack, RefusesAnInputThatItWouldOverwrite) {
  // `file` is the name under which the input is written; `args` may reach it by another spelling
  // or through link.res.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    std::string out;
  };
  // The message about out.res gives the plain output name, while the one about temporary files
  // repeats the input as it was typed, "./" included.
  const Case cases[] = {
      {"out.res itself", "out.res", {"out.res"}, "The output file out.res would overwrite the input file\n"},
      {"out.res spelled otherwise", "out.res", {"--vorbis", "./out.res"},
       "The output file out.res would overwrite the input file\n"},
      {"out.res through a link", "out.res", {"--flac", "link.res"},
       "The output file out.res would overwrite the input file\n"},
      {"the wave file", "tempfile.wav", {"tempfile.wav"},
       "The input file tempfile.wav is one of the temporary files of this tool\n"},
      {"the encoder output", "tempfile.ogg", {"--vorbis", "./tempfile.ogg"},
       "The input file ./tempfile.ogg is one of the temporary files of this tool\n"},
  };
  const std::string input = resourceFile(kWave, {{0, 12}});
  for (const Case& c : cases) {
    // The hard link is a second name for the same file, which a comparison of paths alone would
    // miss. As both names share their bytes, the check of both contents also shows whether out.res
    // was emptied before the refusal.
    const auto prepare = [&c, &input](Sandbox& box) {
      box.write(c.file, input);
      std::filesystem::create_hard_link(box.path(c.file), box.path("link.res"));
    };
    harness::expectRun("respack",
                       {.name = c.name,
                        .prepare = prepare,
                        .args = c.args,
                        .out = c.out,
                        .status = 1,
                        .files = harness::Files{{c.file, input}, {"link.res", input}}},
                       [](Sandbox& box, const RunResult&) { EXPECT_TRUE(box.encoderCalls().empty()); });
  }
}

// 30 records: WAVE records of different lengths between XMIDI, Ogg and other
// records, the WAVE record `marked` holding the text "ZZ".
std::string manyRecords(int marked = -1) {
  // Records 2, 5, 8 and so on up to 29 are not WAVE, which leaves 20 to encode. No two WAVE
  // records have the same length (12 + i bytes), so results stored in the wrong order change the
  // table as well as the data. With the default of -1 no record is marked.
  std::string body;
  std::vector<Entry> entries;
  for (int i = 0; i < 30; ++i) {
    std::string record;
    if (i % 3 == 2) {
      record = (i % 2 ? "FORMxmid" : "OggSpage") + std::string(static_cast<size_t>(i), 'm');
    } else {
      // The mark fills the record with i letters, so `marked` must be at least 2 to hold "ZZ" and
      // must not be one of the records of the other branch. Record 13 has a length field of 17 and
      // 25 bytes in all.
      record = ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(4 + i)).tag("WAVE").str() +
               (i == marked ? std::string(static_cast<size_t>(i), 'Z') : std::string(static_cast<size_t>(i), 'w'));
    }
    // The offset is the length of the body so far, so the entry has to be added before the record
    // is.
    entries.push_back({static_cast<uint32_t>(body.size()), static_cast<uint32_t>(record.size())});
    body += record;
  }
  return resourceFile(body, entries);
}

// The records are listed, stored and encoded as by one encoder at a time.
// The temporary files of slot 0 stay after a run, as a run of one leaves
// them, with another record in them.
TEST(Respack, JobsGiveTheSequentialResult) {
  const std::string input = manyRecords();
  const auto prepare = [&](Sandbox& b) { b.write("x.res", input); };
  struct Case {
    std::vector<std::string> sequential;
    std::vector<std::string> parallel;
  };
  // --jobs stands behind the mode word, which must stay first. In the flac row it stands among
  // parameters meant for the encoder, and has to be taken out of them for the commands to match.
  const Case cases[] = {
      {{"x.res"}, {"--jobs", "4", "x.res"}},
      {{"--vorbis", "-b", "96", "x.res"}, {"--vorbis", "-b", "96", "--jobs", "3", "x.res"}},
      {{"--flac", "--fast", "x.res"}, {"--flac", "--jobs", "8", "--fast", "x.res"}},
  };
  for (const Case& c : cases) {
    jobruns::Run one = jobruns::run("respack", c.sequential, prepare);
    jobruns::Run many = jobruns::run("respack", c.parallel, prepare);
    ASSERT_EQ(one.result.status, 0) << one.result.out << one.result.err;
    // The input, out.res, tempfile.wav and the encoder's output file.
    EXPECT_EQ(one.files.size(), 4u);
    // Without this, a run that ignored --jobs would pass the comparison.
    EXPECT_TRUE(many.usedSlotNames);
    for (jobruns::Run* run : {&one, &many}) {
      for (auto& [name, bytes] : run->files) {
        // Which record was last in slot 0 depends on the number of slots, so only the names of
        // these files are compared. The dot in "tempfile." keeps names such as tempfile-1.wav out
        // of this exception.
        if (name.rfind("tempfile.", 0) == 0) bytes = "(a record)";
      }
    }
    jobruns::expectSameRun(one, many, c.parallel[c.parallel.size() - 2]);
  }
}

TEST(Respack, JobsStopAtTheFirstFailingRecord) {
  const int marked = 13;  // job 13 runs in slot 13 % 8: four jobs have eight slots
  // `marked` needs no capture because it is a constant known at compile time; a value computed at
  // run time would have to be captured.
  const auto prepare = [](Sandbox& b) { b.write("x.res", manyRecords(marked)); };
  // Only record 13 contains "ZZ", so the encoder succeeds for every WAVE record before it.
  const std::map<std::string, std::string> failOnMark = {{"FAKE_ENCODER_FAIL_ON", "ZZ"}};
  const jobruns::Run one = jobruns::run("respack", {"x.res"}, prepare, failOnMark);
  const jobruns::Run four = jobruns::run("respack", {"--jobs", "4", "x.res"}, prepare, failOnMark);
  const std::string tail = "Encoder Commandline: lame -t -m m --vbr-new -b 24 -q 2 -V 4 -B 64 ";
  // Everything printed before the failing command. If the command is missing, rfind finds nothing,
  // `before` becomes the whole output and the next check fails.
  const std::string before = one.result.out.substr(0, one.result.out.rfind(tail));
  EXPECT_EQ(one.result.out, before + tail + "- tempfile.mp3 \n");
  // The runs may differ only in the name of the temporary file, since 13 % 8 = 5. The text for the
  // earlier records must be the same, even if later records had already been started.
  EXPECT_EQ(four.result.out, before + tail + "- tempfile-5.mp3 \n");
  EXPECT_EQ(four.result.err, one.result.err);
  EXPECT_EQ(four.result.status, 255);
  EXPECT_EQ(one.files.count("out.res") + four.files.count("out.res"), 0u);  // nothing of an unfinished out.res
}

TEST(Respack, RefusesTheTemporaryFilesOfEveryJob) {
  Sandbox box;
  // One record would need only slot 0, so the refusal depends on the names that the job count
  // allows, not on those the run would come to use.
  const std::string input = resourceFile(kWave, {{0, 12}});
  box.write("tempfile-1.ogg", input);
  const RunResult r = box.run("respack", {"--vorbis", "--jobs", "2", "tempfile-1.ogg"});
  EXPECT_EQ(r.out, "The input file tempfile-1.ogg is one of the temporary files of this tool\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{"tempfile-1.ogg", input}}));
}

// On a terminal a status line counts the records stored.
TEST(Respack, StatusLineOnATerminal) {
  const std::string input = manyRecords();
  // The first list names its type because the braced range takes its element type from it; the
  // second is then converted to the same type.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"in.res"}, {"--jobs", "3", "in.res"}}) {
    EXPECT_TRUE(harness::showsStatusLine("respack", args, [&](Sandbox& box) { box.write("in.res", input); },
                                         "0/30 records (0%), 0:00 elapsed"))
        << args.size();
  }
}

// Interrupted, beside a second run, without its encoder, with its input
// cut short or its disk full, or with links under its temporary names:
// nothing is lost.
TEST(Respack, LosesNothingUnderFaults) {
  // The length field is 4 for "WAVE" plus the 3000 filled bytes; the whole record is 3012 bytes.
  const std::string record = ByteWriter().tag("RIFF").u32le(3004).tag("WAVE").fill(3000, 0x55);
  std::string body;
  std::vector<Entry> entries;
  for (uint32_t k = 0; k < 5; ++k) {
    entries.push_back({static_cast<uint32_t>(body.size()), static_cast<uint32_t>(record.size())});
    body += record;
  }
  // The lambda copies `body` and `entries`, so the input can be written afresh for any run without
  // relying on these locals.
  faults::SoundTool respack = {"respack", {"r.res"}, {"--jobs", "3", "r.res"},
                               [=](Sandbox& b) { b.write("r.res", resourceFile(body, entries)); }, "out.res",
                               "lame", 2, ".", "r.res", 5};
  // The names of slots 0 and 1 for the default MP3 mode; another encoder would need another
  // ending.
  respack.temporaries = {"tempfile.wav", "tempfile.mp3", "tempfile-1.wav", "tempfile-1.mp3"};
  // The same message and status as the row "out.res cannot be written" in FailureRows.
  faults::expectNothingLost(respack, "Can't write file out.res!\n", 1);
}

}  // namespace
