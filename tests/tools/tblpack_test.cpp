// tblpack, run as a black box with the fake encoders. Data files have the
// exact size of an edition and are made sparse, so only the bytes that the
// directory addresses are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "job_runs.h"
#include "faults.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// The expected text opens with a blank line and ends with whatever usageTail gives for this tool.
// UsageCases and JobsOptionCountsDirectlyAfterTheModeWord compare standard output with it byte for
// byte, so a change of spacing in the tool's usage text fails both.
const std::string kUsage =
    "\nUsage: tblpack [--mp3/--ogg/--flac <args>] queen.1\n"
    "\nParams:\n"
    " --mp3 <args>         encode to MP3 format\n"
    " --ogg <args>         encode to Ogg Vorbis Format\n"
    " --flac <args>        encode to Flac Format\n"
    "                      (Optional: <args> are passed on to the encoder)\n"
    "\nExample: tblpack --mp3 -q 5 queen.1\n" + usageTail("tblpack");

// One supported release of the game. dataFileSize is the key by which the tool recognises it,
// directoryOffset says where its directory starts inside queen.tbl, and the identifier and the two
// flags go unchanged into the header of queen.1c. The identifier has to be five characters long,
// or the 15-byte header that the tests count on shifts.
struct Edition {
  std::string identifier;
  uint8_t firstFlag;
  uint8_t secondFlag;
  uint32_t directoryOffset;
  uint32_t dataFileSize;
};

// Tests pick rows by index (0, 2, 3, 6 and 12), so a new row belongs at the end. Two rows share
// the identifier PE100 and differ only in size and directory offset, which is why the identifier
// cannot serve as a key.
const Edition kEditions[] = {
    {"PEM10", 1, 0, 8, 22677657},      {"CEM10", 0, 0, 22606, 190787021}, {"PFM10", 1, 0, 183699, 22157304},
    {"CFM10", 0, 0, 206213, 186689095}, {"PGM10", 1, 0, 367306, 22240013}, {"CGM10", 0, 0, 389799, 217648975},
    {"PIM10", 1, 0, 550577, 22461366}, {"CIM10", 0, 0, 573154, 190795582}, {"CSM10", 0, 0, 734268, 190730602},
    {"CHM10", 0, 0, 895361, 190705558}, {"PE100", 1, 1, 1056454, 3724538}, {"PE100", 1, 1, 1059711, 3732177},
    {"PEint", 1, 1, 1062968, 1915913},
};
// The row with the smallest data file, used wherever the edition does not matter. Its directory
// offset is the largest of the table, so a queen.tbl made for it is still more than a megabyte of
// mostly zeros.
const Edition& kPEint = kEditions[12];

// One directory record, 12 + 1 + 4 + 4 = 21 bytes on disk. The same type describes the input
// record in queen.tbl and supplies the name and the carried byte of the output record; there,
// offset and size are replaced by those of the new data.
struct Entry {
  std::string name;  // up to 12 bytes, padded with NULs
  uint8_t carried;
  uint32_t offset;
  uint32_t size;
};

// The name may have at most 12 bytes: the subtraction is unsigned, so a longer one would ask for
// an enormous padding. NULs inside the name count towards its size, which lets a test place bytes
// after the terminator.
std::string name12(const std::string& name) { return name + std::string(12 - name.size(), '\0'); }

// A queen.tbl with one directory at the given offset.
std::string queenTbl(uint32_t directoryOffset, const std::vector<Entry>& entries, uint32_t version = 1) {
  // The offset must be at least 8, because the tag and the version already take 8 bytes and the
  // gap is directoryOffset - 8. With offset 8 the entry count follows the version at once; with
  // 22606 there are 22598 zeros between them. All numbers are big-endian.
  ByteWriter w;
  w.tag("QTBL").u32be(version).zeros(directoryOffset - 8).u16be(static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) w.raw(name12(e.name)).u8(e.carried).u32be(e.offset).u32be(e.size);
  return w;
}

// The directory entry of queen.1c for new data at `offset` of `size` bytes.
std::string outputEntry(const Entry& e, uint32_t offset, size_t size) {
  // The name goes out with all its 12 bytes and the carried byte is untouched; only the offset and
  // the size describe the new data.
  return ByteWriter().raw(name12(e.name)).u8(e.carried).u32be(offset).u32be(static_cast<uint32_t>(size)).str();
}

// The header is 4 + 5 + 1 + 1 + 1 + 1 + 2 = 15 bytes, so the first record starts at 15 and the
// data at 15 + 21 * count. The compression byte is at index 12: 1 for MP3, 2 for Ogg Vorbis, 3 for
// FLAC, also when nothing was encoded.
std::string outputHeader(const Edition& edition, uint8_t compression, size_t count) {
  return ByteWriter().tag("QTBL").raw(edition.identifier).u8(0).u8(edition.firstFlag).u8(edition.secondFlag)
      .u8(compression).u16be(static_cast<uint32_t>(count)).str();
}

// The data file: `content` at its start, then zeros up to the edition's size.
void writeDataFile(const Sandbox& box, const Edition& edition, const std::string& content,
                   const std::string& name = "queen.1") {
  // The file has to exist before resize_file can stretch it. Content longer than the edition's
  // size would be cut off here, so the callers keep their bodies well below it.
  box.write(name, content);
  std::filesystem::resize_file(box.path(name), edition.dataFileSize);
}

void writeGame(const Sandbox& box, const Edition& edition, const std::vector<Entry>& entries,
               const std::string& content) {
  // The directory goes to the offset that belongs to this edition, and the data file gets this
  // edition's size. The two must come from the same row, or the tool looks for the directory in
  // the wrong place.
  box.write("queen.tbl", queenTbl(edition.directoryOffset, entries));
  writeDataFile(box, edition, content);
}

// The names of the regular files in the working directory, without reading
// the large data files as Sandbox::fileNames does.
std::vector<std::string> fileNames(const Sandbox& box) {
  // Directories do not count, so a directory that a test puts in the way of an output file does
  // not show up in the list.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(box.dir())) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives no fixed order, so the names are sorted and the expected lists
  // have to be in sorted order too.
  std::sort(names.begin(), names.end());
  return names;
}

// The tool prints a name only up to its first NUL, so for an entry with bytes after the terminator
// the caller passes the shortened name.
std::string processing(const std::string& name) { return "Processing entry: " + name + "\n"; }

// A sound entry's bytes: the 110-byte header, then the samples.
std::string soundBytes(const std::string& samples) { return std::string(110, 'H') + samples; }

// A missing data file name, a missing mode word and a bad job count give the usage text alone.
// Only a word standing where the mode word belongs is named on standard error; mode words are
// matched with their case, so "--MP3" is unknown.
TEST(Tblpack, UsageCases) {
  // A word that is no mode word in its place is named before the usage text.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"--mp3"}, ""},
      {{"queen.1"}, ""},
      {{"--vorbis", "queen.1"}, "unknown option: --vorbis\n"},
      {{"--MP3", "queen.1"}, "unknown option: --MP3\n"},
      {{"-q", "5", "--mp3", "queen.1"}, "unknown option: -q\n"},
      {{"--ogg", "--jobs", "x", "queen.1"}, ""},
  };
  for (const auto& [args, err] : cases) {
    // queen.1 holds four bytes, a size that matches no edition. The usage text must therefore come
    // before the data file is judged, or the output would be the message about an unsupported
    // version.
    harness::expectRun("tblpack", {.prepare = harness::writes({{"queen.1", "data"}}),
                                   .args = args,
                                   .out = kUsage,
                                   .err = err,
                                   .status = 2,
                                   .fileNames = {"queen.1"}});
  }
}

// Each edition is found by its data file size alone and reads its own
// directory; its identifier and flags head the output.
TEST(Tblpack, EveryEditionIsToldBySize) {
  // The row number goes into the entry's name and carried byte, so the expected output differs
  // even between the two PE100 rows.
  for (size_t row = 0; row < std::size(kEditions); ++row) {
    const Edition& edition = kEditions[row];
    const Entry entry{"ROW" + std::to_string(row) + ".DAT", static_cast<uint8_t>(row), 2, 3};
    Sandbox box;
    // The entry addresses offset 2 and size 3, which cuts "abc" out of "xxabcyy". An offset that
    // is wrong by one in either direction brings an x or a y into the output.
    writeGame(box, edition, {entry}, "xxabcyy");
    const RunResult r = box.run("tblpack", {"--ogg", "queen.1"});
    EXPECT_EQ(r.out, processing(entry.name)) << row;
    EXPECT_EQ(r.status, 0) << row;
    // With one entry the data starts at 15 + 21 = 36. The compression byte is 2 although the only
    // entry is plain data: it follows the mode word, not the entries.
    EXPECT_EQ(box.read("queen.1c"), outputHeader(edition, 2, 1) + outputEntry(entry, 36, 3) + "abc") << row;
  }
}

// Sounds are encoded without their header, every other entry is copied, and
// queen.1c has absolute offsets from 15 + 21·n on; all temporary files go.
TEST(Tblpack, BuildsTheDataFile) {
  // The sample bytes are above 0x7F and differ from the 'H' of the header, so a header byte that
  // slips into the encoder's input is noticed.
  const std::string samples = std::string(500, '\x80') ;
  // The pieces lie end to end: the first sound at 0 to 609, "lower" at 610, "room data" at 615,
  // the sound without samples at 624 and "after nul" at 734. The entries below repeat these
  // offsets as numbers, so a change to one piece moves those after it.
  const std::string body = soundBytes(samples) + "lower" + "room data" + soundBytes("") + "after nul";
  const uint32_t end = kPEint.dataFileSize;
  // An entry is a sound only if its name, up to the first NUL or the full 12 bytes, ends in ".SB"
  // in capitals. Two of the seven pass: FOO.SB, and ABCDEFGHI.SB, which has no terminator at all.
  const std::vector<Entry> entries = {
      {"FOO.SB", 7, 0, 610},                              // 500 samples
      {"MUSIC.sb", 0, 610, 5},                            // small letters: copied
      {std::string("AB\0.SB", 6), 1, 615, 9},             // ".SB" after the NUL does not count
      {"ABCDEFGHI.SB", 2, 624, 110},                      // all 12 bytes used, no samples
      {std::string("X.DAT\0junk", 10), 3, 734, 9},        // bytes after the NUL are kept
      {"END.DAT", 4, end - 4, 4},                         // ends at the end of the data file
      {"SAME.DAT", 5, 615, 9},                            // the same bytes again
  };
  Sandbox box;
  writeGame(box, kPEint, entries, body);
  const RunResult r = box.run("tblpack", {"--mp3", "-q", "5", "queen.1"});
  // The fake encoder's own line must appear directly after the "Processing entry" line of its
  // sound, so the expected text also checks the order in which the two programs' output arrives.
  const std::string lame = "fake lame: - -> tempfile.mp3\n";
  EXPECT_EQ(r.out, processing("FOO.SB") + lame + processing("MUSIC.sb") + processing("AB") +
                       processing("ABCDEFGHI.SB") + lame + processing("X.DAT") + processing("END.DAT") +
                       processing("SAME.DAT"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  const auto calls = box.encoderCalls();
  // Fatal on a mismatch, since the lines below index both calls.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].input, samples);
  // A sound of exactly 110 bytes has no samples, yet it is still handed to the encoder with empty
  // input instead of being copied or skipped.
  EXPECT_EQ(calls[1].input, "");

  const std::string first = harness::fakeEncoded("lame", samples);
  const std::string second = harness::fakeEncoded("lame", "");
  // One item for each entry, in directory order. END.DAT gives four NULs because the end of the
  // data file is the zero padding, and "room data" stands here twice: entries that share their
  // input bytes get separate copies in the output.
  const std::vector<std::string> data = {first, "lower", "room data", second, "after nul", std::string(4, '\0'),
                                         "room data"};
  // Seven records put the first data byte at 15 + 147 = 162.
  uint32_t offset = 15 + 21 * 7;
  std::string expected = outputHeader(kPEint, 1, entries.size());
  std::string contents;
  // Records and data are gathered side by side, because a record needs the running offset of its
  // own data. MUSIC.sb, for instance, starts at 162 plus the encoded size of FOO.SB.
  for (size_t k = 0; k < entries.size(); ++k) {
    expected += outputEntry(entries[k], offset, data[k].size());
    offset += static_cast<uint32_t>(data[k].size());
    contents += data[k];
  }
  EXPECT_EQ(box.read("queen.1c"), expected + contents);
  EXPECT_EQ(fileNames(box), (std::vector<std::string>{"queen.1", "queen.1c", "queen.tbl"}));
  // queen.tbl is only an input and must come out of the run byte for byte as it went in.
  EXPECT_EQ(box.read("queen.tbl"), queenTbl(kPEint.directoryOffset, entries));
}

// No entries is a valid game, not an error: the output is the bare header with a count of zero,
// and the scratch files are removed as usual.
TEST(Tblpack, EmptyDirectory) {
  Sandbox box;
  writeGame(box, kPEint, {}, "");
  const RunResult r = box.run("tblpack", {"--flac", "queen.1"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("queen.1c"), outputHeader(kPEint, 3, 0));
  EXPECT_EQ(box.read("queen.1c").size(), 15u);
  EXPECT_EQ(fileNames(box), (std::vector<std::string>{"queen.1", "queen.1c", "queen.tbl"}));
}

// Extra arguments go to a different place for each encoder: before the final "-" and the output
// name for lame, at the very end for oggenc, and between the fixed options and "-o" for flac. Each
// one arrives as a single argument, so "--abr 64" is not split at the space and "a b; c" is not
// read by a shell.
TEST(Tblpack, EncoderArgumentsPerMode) {
  const std::string longArgument = "--comment=" + std::string(2000, 'c');  // no cut at any length
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> encoder;
    uint8_t compression;
  };
  // The samples have no header that flac could read, so the format is spelled out: unsigned 8-bit
  // mono at 11025 Hz. The same facts appear in the lame and oggenc options below, where lame takes
  // the rate in kHz.
  const std::vector<std::string> flacHead = {"flac", "--force-raw-format", "--endian=little", "--sign=unsigned",
                                             "--bps=8", "--channels=1", "--sample-rate=11025", "--no-padding",
                                             "--lax", "--no-seektable", "--no-ogg"};
  auto flac = [&](std::vector<std::string> extras) {
    std::vector<std::string> args = flacHead;
    args.insert(args.end(), extras.begin(), extras.end());
    for (const char* a : {"-o", "tempfile.fla", "tempfile.sb"}) args.push_back(a);
    return args;
  };
  const Case cases[] = {
      {{"--mp3", "queen.1"}, {"lame", "-r", "-h", "-s", "11.025", "--bitwidth", "8", "--unsigned", "-m", "m", "-",
                              "tempfile.mp3"}, 1},
      {{"--mp3", "-q", "5", "--abr 64", "queen.1"},
       {"lame", "-r", "-h", "-s", "11.025", "--bitwidth", "8", "--unsigned", "-m", "m", "-q", "5", "--abr 64", "-",
        "tempfile.mp3"}, 1},
      {{"--ogg", "-q", "6", "queen.1"},
       {"oggenc", "-r", "-B", "8", "-C", "1", "-R", "11025", "tempfile.sb", "-o", "tempfile.ogg", "-q", "6"}, 2},
      {{"--ogg", longArgument, "a b; c", "queen.1"},
       {"oggenc", "-r", "-B", "8", "-C", "1", "-R", "11025", "tempfile.sb", "-o", "tempfile.ogg", longArgument,
        "a b; c"}, 2},
      {{"--flac", "queen.1"}, flac({}), 3},
      {{"--flac", "--best", "-b", "1152", "queen.1"}, flac({"--best", "-b", "1152"}), 3},
  };
  for (const Case& c : cases) {
    // Both sounds start at offset 0 and differ only in size: 112 - 110 = 2 samples give "xy", 113
    // - 110 = 3 give "xyz". An input of the wrong length shows at once.
    const auto prepare = [&c](Sandbox& box) {
      writeGame(box, kPEint, {{"A.SB", 0, 0, 112}, {"B.SB", 0, 0, 113}}, soundBytes("xyz"));
      // A leftover encoder output under the name that the run is going to use must neither stop
      // the run nor survive it; the list of files checked after the run does not contain it.
      box.write(c.encoder[0] == "lame" ? "tempfile.mp3" : c.encoder[0] == "oggenc" ? "tempfile.ogg" : "tempfile.fla",
                "left by an earlier run");
    };
    harness::expectRun("tblpack", {.prepare = prepare, .args = c.args, .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 2u);
                         EXPECT_EQ(calls[0].args, c.encoder);
                         EXPECT_EQ(calls[1].args, c.encoder);
                         EXPECT_EQ(calls[0].input, "xy");
                         EXPECT_EQ(calls[1].input, "xyz");
                         const std::string out = box.read("queen.1c");
                         // Guards the index below: byte 12 can be read only if the whole header
                         // was written.
                         ASSERT_GE(out.size(), 15u);
                         EXPECT_EQ(out[12], static_cast<char>(c.compression));
                         EXPECT_EQ(fileNames(box), (std::vector<std::string>{"queen.1", "queen.1c", "queen.tbl"}));
                       });
  }
}

// The patch table is chosen by the second character of the identifier.
TEST(Tblpack, PatchFilesByLanguage) {
  // Three entries of three bytes each, cut from "111222333". The patch texts are longer, so the
  // tool's "new size" line and the sizes in the directory tell a patched entry from a copied one.
  const std::vector<Entry> entries = {{"CHIEF1.DOG", 0, 0, 3}, {"CHIEF2.DOG", 0, 3, 3}, {"BUD1.DOG", 0, 6, 3}};
  struct Case {
    const Edition& edition;
    std::vector<std::string> data;
  };
  const Case cases[] = {
      {kEditions[2], {"new chief", "222", "333"}},  // PFM10
      {kEditions[3], {"new chief", "222", "333"}},  // CFM10
      {kEditions[6], {"111", "222", "new bud!"}},   // PIM10
      {kEditions[0], {"111", "222", "333"}},        // PEM10
  };
  for (const Case& c : cases) {
    const auto prepare = [&](Sandbox& box) {
      writeGame(box, c.edition, entries, "111222333");
      box.write("CHIEF1.DOG", "new chief");
      box.write("BUD1.DOG", "new bud!");  // CHIEF2.DOG is missing: copied from the data file
    };
    std::string out;
    std::string expected = outputHeader(c.edition, 1, 3);
    std::string contents;
    // The data starts at 15 + 63 = 78. For PFM10 the nine bytes of "new chief" then put CHIEF2.DOG
    // at 87 and BUD1.DOG at 90: a patch moves all the entries that follow it.
    uint32_t offset = 15 + 21 * 3;
    for (size_t k = 0; k < entries.size(); ++k) {
      out += processing(entries[k].name);
      // A size other than 3 marks a patched entry here, which holds only as long as no patch text
      // is three bytes long.
      if (c.data[k].size() != 3) out += "Patching entry, new size = " + std::to_string(c.data[k].size()) + " bytes\n";
      expected += outputEntry(entries[k], offset, c.data[k].size());
      offset += static_cast<uint32_t>(c.data[k].size());
      contents += c.data[k];
    }
    harness::expectRun(
        "tblpack",
        {.name = c.edition.identifier, .prepare = prepare, .args = {"--mp3", "queen.1"}, .out = out, .status = 0},
        [&](Sandbox& box, const RunResult&) { EXPECT_EQ(box.read("queen.1c"), expected + contents); });
  }
}

// One row for each way a run can end early. The output shows how far the run came, because the
// "Processing entry" line is printed before the entry's bounds are checked. The exit status is
// part of the contract and differs: 255 for files and the encoder, and for a bad table tag, 1 for
// a wrong version or edition and for failed checks.
TEST(Tblpack, FailureRows) {
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> prepare;
    std::string out;
    std::string err;
    int status;
  };
  const std::vector<Entry> sound = {{"FOO.SB", 0, 0, 112}};
  // The entries are captured by value, since the returned function runs later, after the argument
  // of this call is gone.
  const auto game = [](std::vector<Entry> entries) {
    return [entries](Sandbox& b) { writeGame(b, kPEint, entries, soundBytes("xy")); };
  };
  // Runs two preparations in order, first the game and then what spoils it. Both are copied into
  // the result for the same reason as in `game`.
  const auto then = [](std::function<void(Sandbox&)> first, std::function<void(Sandbox&)> second) {
    return [first, second](Sandbox& b) { first(b), second(b); };
  };
  // The rows below miss the limits by one: size - 3 with 4 bytes and size - 111 with 112 bytes
  // both end at size + 1. Offset 0xFFFFFFFF with 2 bytes would end at 1 in 32-bit arithmetic and
  // so look valid; the sum has to be formed in a wider type or compared without adding.
  const uint32_t size = kPEint.dataFileSize;
  const Case cases[] = {
      {"missing data file", [](Sandbox& b) { b.write("queen.tbl", queenTbl(8, {})); },
       "Cannot open file: queen.1\n", "queen.1: No such file or directory\n", 255},
      {"missing queen.tbl", [](Sandbox& b) { writeDataFile(b, kPEint, ""); }, "Cannot open file: queen.tbl\n", "queen.tbl: No such file or directory\n",
       255},
      {"not a table file",
       [](Sandbox& b) { writeDataFile(b, kPEint, ""), b.write("queen.tbl", ByteWriter().tag("QTBX").u32be(1)); },
       "Invalid TBL file!\n", "", 255},
      {"table file too short for its tag",
       [](Sandbox& b) { writeDataFile(b, kPEint, ""), b.write("queen.tbl", "QTB"); }, "Invalid TBL file!\n", "",
       255},
      {"table version 2",
       [](Sandbox& b) { writeDataFile(b, kPEint, ""), b.write("queen.tbl", queenTbl(8, {}, 2)); },
       "Error: You are using an incorrect (outdated?) version of the queen.tbl file\n", "", 1},
      {"unknown size",
       [](Sandbox& b) {
         // The table itself is valid, so only the size of the data file can be the cause of the
         // refusal.
         b.write("queen.tbl", queenTbl(8, {}));
         b.write("queen.1", "");
         // One byte more than the first PE100 edition, to show that the size must match exactly
         // and not merely come close.
         std::filesystem::resize_file(b.path("queen.1"), 3724539);
       },
       "Unknown/unsupported FOTAQ version!\n", "", 1},
      {"directory outside queen.tbl",
       [](Sandbox& b) { writeDataFile(b, kPEint, ""), b.write("queen.tbl", queenTbl(8, {})); }, "",
       "ERROR: failed check: the directory of edition PEint at offset 1062968 lies outside queen.tbl!\n", 1},
      {"directory runs past queen.tbl",
       [](Sandbox& b) {
         writeDataFile(b, kPEint, "");
         std::string tbl = queenTbl(kPEint.directoryOffset, {{"A", 0, 0, 0}});
         // The directory needs 2 + 21 = 23 bytes and now has 22. The count is still readable and
         // says 1, so the run gets past the check of the offset and fails at the check of the
         // length.
         tbl.pop_back();
         b.write("queen.tbl", tbl);
       },
       "", "ERROR: failed check: the directory of 1 entries at offset 1062968 runs past the end of queen.tbl!\n", 1},
      {"entry data one byte past the end", game({{"A.DAT", 0, 0, 1}, {"B.DAT", 0, size - 3, 4}}),
       processing("A.DAT") + processing("B.DAT"),
       "ERROR: failed check: the data of entry B.DAT runs past the end of the data file!\n", 1},
      {"entry offset wraps in 32 bits", game({{"W.DAT", 0, 0xFFFFFFFF, 2}}), processing("W.DAT"),
       "ERROR: failed check: the data of entry W.DAT runs past the end of the data file!\n", 1},
      {"sound past the end", game({{"S.SB", 0, size - 111, 112}}), processing("S.SB"),
       "ERROR: failed check: the data of entry S.SB runs past the end of the data file!\n", 1},
      {"sound shorter than its header", game({{"S.SB", 0, 0, 109}}), processing("S.SB"),
       "ERROR: failed check: the sound entry S.SB is shorter than its 110-byte header!\n", 1},
      {"encoder fails", then(game(sound), [](Sandbox& b) { b.setEnv("FAKE_ENCODER_FAIL", "1"); }),
       processing("FOO.SB") + "Got error from encoder. (check your parameters)\n",
       "fake lame: failing as asked\nlame ended with status 1\n",
       255},
      {"encoder writes nothing", then(game(sound), [](Sandbox& b) { b.setEnv("FAKE_ENCODER_NO_OUTPUT", "1"); }),
       processing("FOO.SB") + "fake lame: - -> tempfile.mp3\nCannot open file: tempfile.mp3\n", "tempfile.mp3: No such file or directory\n", 255},
      {"scratch directory", then(game(sound), [](Sandbox& b) { b.makeDir("tempfile.tbl"); }),
       "Cannot open file: tempfile.tbl\n", "tempfile.tbl: Is a directory\n", 255},
      {"scratch data", then(game(sound), [](Sandbox& b) { b.makeDir("tempfile.dat"); }),
       "Cannot open file: tempfile.dat\n", "tempfile.dat: Is a directory\n", 255},
      {"sample file", then(game(sound), [](Sandbox& b) { b.makeDir("tempfile.sb"); }),
       processing("FOO.SB") + "Cannot open file: tempfile.sb\n", "tempfile.sb: Is a directory\n", 255},
      {"queen.1c cannot be created", then(game(sound), [](Sandbox& b) { b.makeDir("queen.1c"); }),
       processing("FOO.SB") + "fake lame: - -> tempfile.mp3\nCannot open file: queen.1c\n", "queen.1c: Is a directory\n", 255},
      {"queen.1c cannot be written",
       then(game(sound), [](Sandbox& b) { b.makeFullDevice("queen.1c"); }),
       processing("FOO.SB") + "fake lame: - -> tempfile.mp3\nCannot write file: queen.1c\n", "queen.1c: No space left on device\n", 255},
      {"scratch data cannot be written",
       then(game({{"BIG.DAT", 0, 0, 6000}}), [](Sandbox& b) { b.limitFileSize(5000); }),
       processing("BIG.DAT") + "Cannot write file: tempfile.dat\n",
       "tempfile.dat: File too large\n", 255},
  };
  for (const Case& c : cases) {
    harness::expectRun("tblpack",
                       {.name = c.name,
                        .prepare = c.prepare,
                        .args = {"--mp3", "queen.1"},
                        .out = c.out,
                        .err = c.err,
                        .status = c.status},
                       [](Sandbox& box, const RunResult&) {
                         // Some rows leave out one of the inputs on purpose, so the expected list
                         // is built from those that are there. queen.1c is not in it: a failed run
                         // leaves no partial output behind either.
                         std::vector<std::string> files;  // the inputs alone: no temporary file is left
                         for (const char* given : {"queen.1", "queen.tbl"}) {
                           if (box.exists(given)) files.push_back(given);
                         }
                         std::sort(files.begin(), files.end());
                         EXPECT_EQ(fileNames(box), files);
                       });
  }
}

// The data file may not be a file that the run writes while it reads it.
TEST(Tblpack, RefusesADataFileThatItWouldOverwrite) {
  // `file` is the name that the data file gets on disk and `args` holds the name as typed. In the
  // first row they differ by a leading "./", so comparing the two spellings as text would not be
  // enough to notice the clash.
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"queen.1c", {"--mp3", "./queen.1c"}, "The output file queen.1c would overwrite the input file\n"},
      {"tempfile.dat", {"--ogg", "tempfile.dat"},
       "The input file tempfile.dat is one of the temporary files of this tool\n"},
      {"tempfile.fla", {"--flac", "-8", "tempfile.fla"},
       "The input file tempfile.fla is one of the temporary files of this tool\n"},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      // The game is written under its usual name and renamed afterwards, so the file keeps an
      // edition's exact size and cannot be turned down for an unknown one.
      writeGame(box, kPEint, {{"A.SB", 0, 0, 112}}, soundBytes("xy"));
      std::filesystem::rename(box.path("queen.1"), box.path(c.file));
    };
    harness::expectRun("tblpack", {.name = c.file, .prepare = prepare, .args = c.args, .out = c.out, .status = 1},
                       [&c](Sandbox& box, const RunResult&) {
                         std::vector<std::string> files = {c.file, "queen.tbl"};
                         std::sort(files.begin(), files.end());
                         EXPECT_EQ(fileNames(box), files);
                         // The size shows that the input was not opened for writing, which would
                         // have cut it to nothing before the refusal.
                         EXPECT_EQ(std::filesystem::file_size(box.path(c.file)), kPEint.dataFileSize);
                       });
  }
}

// Edition PIM10 with 30 entries: sounds of different lengths between data
// entries, and BUD1.DOG, which a patch file replaces. The sound `marked`
// holds the text "ZZ".
void writeManyEntryGame(const Sandbox& box, int marked = -1) {
  // The directory and patch table of this edition are needed because BUD1.DOG is patched for it,
  // as PatchFilesByLanguage shows.
  const Edition& pim = kEditions[6];
  std::vector<Entry> entries;
  std::string body;
  for (int k = 0; k < 30; ++k) {
    // Entry k has k + 1 letters, so lengths are unique even where the letter repeats after 26
    // entries. A marked entry needs k of at least 1 to contain "ZZ", and must be a sound, since
    // plain data never reaches the encoder.
    const std::string text(static_cast<size_t>(k + 1), k == marked ? 'Z' : static_cast<char>('a' + k % 26));
    const std::string bytes = k % 3 == 1 ? text : soundBytes(text);
    // Every k with remainder 1 is plain data: ten entries, among them number 16, which becomes
    // BUD1.DOG. The other twenty are sounds, and JobsGiveTheSequentialResult counts on that
    // number.
    const std::string name = k == 16 ? "BUD1.DOG" : "E" + std::to_string(k) + (k % 3 == 1 ? ".DAT" : ".SB");
    // The offset is the length of the body so far, so the record has to be made before the bytes
    // are appended.
    entries.push_back({name, static_cast<uint8_t>(k), static_cast<uint32_t>(body.size()),
                       static_cast<uint32_t>(bytes.size())});
    body += bytes;
  }
  writeGame(box, pim, entries, body);
  box.write("BUD1.DOG", "the patched dog");
}

// The same game is packed once in sequence and once with several jobs, and both runs must agree.
// The sounds differ in length and lie between copied and patched entries, so results put together
// in order of completion instead of directory order would show.
TEST(Tblpack, JobsGiveTheSequentialResult) {
  const auto prepare = [](Sandbox& b) { writeManyEntryGame(b); };
  struct Case {
    std::vector<std::string> sequential;
    std::vector<std::string> parallel;
  };
  const Case cases[] = {
      {{"--mp3", "-q", "5", "queen.1"}, {"--mp3", "--jobs", "4", "-q", "5", "queen.1"}},
      {{"--ogg", "queen.1"}, {"--ogg", "--jobs", "3", "queen.1"}},
      // Only directly after the mode word: a later "--jobs" is the encoder's.
      {{"--flac", "--best", "--jobs", "2", "queen.1"}, {"--flac", "--jobs", "6", "--best", "--jobs", "2", "queen.1"}},
  };
  for (const Case& c : cases) {
    const jobruns::Run one = jobruns::run("tblpack", c.sequential, prepare);
    const jobruns::Run many = jobruns::run("tblpack", c.parallel, prepare);
    // If the sequential run failed, two equal failures could pass as agreement, so the test stops
    // here.
    ASSERT_EQ(one.result.status, 0) << one.result.out << one.result.err;
    EXPECT_EQ(one.files.size(), 4u);  // queen.1, queen.tbl, BUD1.DOG and queen.1c
    EXPECT_EQ(one.calls.size(), 20u);
    // The patch was really applied: "the patched dog" is 15 bytes long.
    EXPECT_NE(one.result.out.find("Patching entry, new size = 15 bytes\n"), std::string::npos);
    jobruns::expectSameRun(one, many, c.parallel[2]);
    // A tool that ignored "--jobs" would also match the sequential run, so the use of the jobs'
    // own file names is checked separately.
    EXPECT_TRUE(many.usedSlotNames);
  }
}

TEST(Tblpack, JobsStopAtTheFirstFailingSound) {
  // Entry 15 is a sound (15 % 3 is 0) with sixteen letters Z, so the encoder fails on it and on no
  // other. With four jobs, later sounds may already be under way at that moment.
  const auto prepare = [](Sandbox& b) { writeManyEntryGame(b, 15); };
  const std::map<std::string, std::string> failOnMark = {{"FAKE_ENCODER_FAIL_ON", "ZZ"}};
  const jobruns::Run one = jobruns::run("tblpack", {"--mp3", "queen.1"}, prepare, failOnMark);
  const jobruns::Run four = jobruns::run("tblpack", {"--mp3", "--jobs", "4", "queen.1"}, prepare, failOnMark);
  const std::string tail = processing("E15.SB") + "Got error from encoder. (check your parameters)\n";
  // The output must end with the failing sound: nothing about an entry after E15.SB may be
  // printed, whatever other jobs have done by then.
  EXPECT_EQ(one.result.out.substr(one.result.out.size() - tail.size()), tail);
  EXPECT_EQ(four.result.out, one.result.out);
  EXPECT_EQ(four.result.err, one.result.err);
  EXPECT_EQ(four.result.status, 255);
  // Only the inputs (a patch file among them) are left: no queen.1c, and no
  // slot's temporary files.
  for (const jobruns::Run* run : {&one, &four}) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : run->files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"BUD1.DOG", "queen.1", "queen.tbl"}));
  }
}

TEST(Tblpack, JobsOptionCountsDirectlyAfterTheModeWord) {
  // In the first row "queen.1" is taken as the job count; in the second the count is there but the
  // data file is not. The next two have counts that are no positive number, and in the last the
  // option comes before the mode word. Each row has at least three words, as the messages below
  // print args[2].
  const std::vector<std::vector<std::string>> usage = {
      {"--mp3", "--jobs", "queen.1"}, {"--mp3", "--jobs", "4"},         {"--ogg", "--jobs", "-2", "queen.1"},
      {"--flac", "--jobs", "x", "queen.1"}, {"--jobs", "2", "--mp3", "queen.1"},
  };
  for (const auto& args : usage) {
    Sandbox box;
    box.write("queen.1", "data");
    const RunResult r = box.run("tblpack", args);
    EXPECT_EQ(r.out, kUsage) << args[2];
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_EQ(fileNames(box), std::vector<std::string>{"queen.1"});
  }
  Sandbox box;
  writeGame(box, kPEint, {{"A.SB", 0, 0, 112}}, soundBytes("xy"));
  // Here "-q" comes first, so the option block after the mode word is already over, and "--jobs 4"
  // goes to lame like any other argument.
  const RunResult r = box.run("tblpack", {"--mp3", "-q", "5", "--jobs", "4", "queen.1"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"lame", "-r", "-h", "-s", "11.025", "--bitwidth", "8", "--unsigned", "-m", "m",
                                                     "-q", "5", "--jobs", "4", "-", "tempfile.mp3"}));
}

// "--verify" too counts only directly after the mode word (with "--jobs"
// in either order); a later one, or a second one, is the encoder's.
TEST(Tblpack, VerifyOptionCountsDirectlyAfterTheModeWord) {
  Sandbox box;
  writeGame(box, kPEint, {{"A.SB", 0, 0, 112}}, soundBytes("xy"));
  // The tool takes "--jobs 2" and the first "--verify". The second "--verify" ends its own
  // options, so that word and all that follows up to the data file belong to the encoder.
  const RunResult r = box.run("tblpack", {"--ogg", "--jobs", "2", "--verify", "--verify", "-q", "5", "--verify", "queen.1"});
  // The fake oggenc's stream does not decode: the run was verified.
  EXPECT_EQ(r.status, 1) << r.out;
  // rfind with position 0 tests only whether the text begins with this message; the decoder's
  // reason after it is left open.
  EXPECT_EQ(r.err.rfind("Verification failed for sound 0: ", 0), 0u) << r.err;
  const auto calls = box.encoderCalls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"oggenc", "-r", "-B", "8", "-C", "1", "-R", "11025", "tempfile.sb",
                                                     "-o", "tempfile.ogg", "--verify", "-q", "5", "--verify"}));
}

TEST(Tblpack, RefusesTheTemporaryFilesOfEveryJob) {
  Sandbox box;
  writeGame(box, kPEint, {{"A.SB", 0, 0, 112}}, soundBytes("xy"));
  // The name carries a job number, so a check against the unnumbered names such as tempfile.sb
  // alone would let it through, and a run with six jobs could write over its own input.
  std::filesystem::rename(box.path("queen.1"), box.path("tempfile-5.sb"));
  const RunResult r = box.run("tblpack", {"--ogg", "--jobs", "6", "tempfile-5.sb"});
  EXPECT_EQ(r.out, "The input file tempfile-5.sb is one of the temporary files of this tool\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fileNames(box), (std::vector<std::string>{"queen.tbl", "tempfile-5.sb"}));
}

// On a terminal a status line counts the entries of the data file.
TEST(Tblpack, StatusLineOnATerminal) {
  // The total is the 30 directory entries, not the 20 sounds, so copied and patched entries count
  // as progress too.
  EXPECT_TRUE(harness::showsStatusLine("tblpack", {"--mp3", "--jobs", "2", "queen.1"},
                                       [](Sandbox& box) { writeManyEntryGame(box); }, "0/30 entries (0%), 0:00 elapsed"));
}

// Interrupted, beside a second run, without its encoder, with its data
// file cut short or its disk full: nothing is lost. The sounds lie apart, so
// that a cut to a third of the file falls between them.
TEST(Tblpack, LosesNothingUnderFaults) {
  std::vector<Entry> entries;
  std::string content;
  for (uint32_t k = 0; k < 5; ++k) {
    // The sounds start at 0, 400000 and so on up to 1600000, and each is 3110 bytes long, so the
    // last ends at 1603110, inside the 1915913 bytes of the edition. A third of that is about
    // 638637, which leaves the first two sounds whole and the other three gone.
    const uint32_t offset = k * 400000;
    const std::string sound = soundBytes(std::string(3000, static_cast<char>('a' + k)));
    entries.push_back({"S" + std::to_string(k) + ".SB", 0, offset, static_cast<uint32_t>(sound.size())});
    // Fills the gap up to the next sound with zeros. The offset is never below the current length,
    // so nothing already written is cut off.
    content.resize(offset);
    content += sound;
  }
  faults::SoundTool tblpack = {"tblpack", {"--mp3", "queen.1"}, {"--mp3", "--jobs", "3", "queen.1"},
                               [=](Sandbox& b) { writeGame(b, kPEint, entries, content); }, "queen.1c", "lame", 2,
                               ".", "queen.1", 5};
  // The names without a number together with those of a numbered job, for MP3 mode: the samples,
  // the encoder's output and the two scratch files for directory and data. A temporary file that
  // the tool gains later has to be added here.
  tblpack.temporaries = {"tempfile.tbl", "tempfile.dat", "tempfile.sb", "tempfile.mp3", "tempfile-1.sb",
                         "tempfile-1.mp3"};
  faults::expectNothingLost(tblpack, "Cannot write file: queen.1c\n", 255);
}

}  // namespace
