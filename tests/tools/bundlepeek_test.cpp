// bundlepeek, run as a black box: listing, extraction, option recognition,
// malformed entry tables and member names that must not be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "pak.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;
using harness::ToolCase;

namespace {

using Files = std::map<std::string, std::string>;

// The usage test compares this with the whole of standard output, so a change of wording in the
// tool has to be made here too. The last part comes from usageTail, given the tool's name.
const std::string kUsage =
    "Use:\nbundlepeek filename [OPTIONS]\n"
    "Here are the options, default is listing files to stdout\n"
    "-o xxx   Extract only file 'xxx'\n"
    "-x       Extract all files\n" + usageTail("bundlepeek");

using Member = PakMember;
using Ending = PakEnding;

// The sizes 3, 5 and 1 differ, so a listing that mixes up two entries or shifts an offset cannot
// pass. Many expectations below are worked out from these lengths, such as cuts counted back from
// the end of the archive; changing a member's data means reworking them.
const std::vector<Member> kThree = {{"ALGAE.CPS", "abc"}, {"B.VOC", "defgh"}, {"C", "x"}};

// Builds the expected output of a listing run, one line per entry in table order. An archive with
// a fault lists the entries before it, so tests pass just those.
std::string listing(const std::vector<std::pair<std::string, uint32_t>>& entries) {
  std::string out;
  for (const auto& [name, size] : entries) out += "Filename: " + name + " size: " + std::to_string(size) + "\n";
  return out;
}

// The same three members are written with each way of ending the table, and just the size of the
// last one may differ. The first two entries must come out as 3 and 5 bytes whatever the ending.
TEST(Bundlepeek, ListsEveryEndingOfTheTable) {
  struct Case {
    const char* name;
    Ending ending;
    std::string tail;
    uint32_t lastSize;
  };
  // The last member is "x", one byte. Where its stored end counts, the size stays 1 and the four
  // bytes of "TAIL" belong to no entry. Where the entry runs to the end of the archive, the tail
  // is added: 1 + 4 = 5. With an end equal to the size and no tail, both readings give 1.
  const Case cases[] = {
      {"empty name: the last entry ends at its stored offset", Ending::EmptyName, "TAIL", 1},
      {"end offset equal to the size: no further name is read", Ending::Size, "", 1},
      {"end offset equal to the size, with bytes after the data", Ending::Size, "TAIL", 5},
      {"end offset 0 runs to the end of the archive", Ending::Zero, "TAIL", 5},
      {"end offset beyond the archive runs to its end", Ending::Beyond, "TAIL", 5},
  };
  for (const Case& c : cases) {
    const std::string pak = pakArchive(kThree, c.ending, c.tail);
    // The archive is also the one file expected afterwards, unchanged, since listing writes
    // nothing.
    harness::expectRun("bundlepeek", {.name = c.name,
                                      .prepare = harness::writes({{"A_E.PAK", pak}}),
                                      .args = {"A_E.PAK"},
                                      .out = listing({{"ALGAE.CPS", 3}, {"B.VOC", 5}, {"C", c.lastSize}}),
                                      .err = "",
                                      .status = 0,
                                      .files = Files{{"A_E.PAK", pak}}});
  }
}

// An end offset of 0 means "up to the end of the archive" in any entry, not just the last, and it
// ends the walk there. Bytes after it in the table are not read as further entries.
TEST(Bundlepeek, AStoredEndOfZeroInsideTheTableStopsTheWalk) {
  Sandbox box;
  ByteWriter patched;
  patched.raw(pakArchive(kThree, Ending::EmptyName));
  // Index 1 is B.VOC. With its end set to 0 it takes its own "defgh" and the "x" that belonged to
  // C, which gives "defghx", and no file C appears.
  patched.patch32le(pakEndOffsetAt(kThree, 1), 0);
  box.write("A.PAK", patched);
  const RunResult r = box.run("bundlepeek", {"A.PAK", "-x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", patched}, {"ALGAE.CPS", "abc"}, {"B.VOC", "defghx"}}));
}

// An archive copied only in part: the entries after the cut still stand in
// the table, with ends past the archive's size. The first of them is the
// cut member; those before it are whole.
TEST(Bundlepeek, AnArchiveCutShortIsAFailedCheck) {
  // Four archives are prepared: one cut in the middle member, one cut in the last member, one of
  // full length with a damaged end offset, and one cut whose member name holds control characters.
  const std::string whole = pakArchive(kThree, Ending::EmptyName);
  // The four bytes lost are the "x" of C and the "fgh" of B.VOC, so "de" is left. The table is in
  // front of the data and stays complete.
  const std::string cut = whole.substr(0, whole.size() - 4);  // two bytes of B.VOC's five
  const std::string twoMembers = pakArchive({{"ALGAE.CPS", "abc"}, {"C", "xyz"}}, Ending::EmptyName);
  // Drops the "z" of "xyz". The last entry's end is then one past the archive, which is the same
  // as the Beyond ending, so the run succeeds and C comes out as "xy".
  const std::string lastCut = twoMembers.substr(0, twoMembers.size() - 1);
  ByteWriter stored;  // a stored end past the archive in the table, as a damaged copy may have
  // Index 1 again, but nothing is cut: the entry that follows it is what turns an end past the
  // archive into an error instead of a last entry that runs to the end.
  stored.raw(whole).patch32le(pakEndOffsetAt(kThree, 1), 0xFFFFFFFF);
  // B.VOC's stored end is the full size less 1, because just the one byte of C follows it. The
  // message gives the stored end, not one clipped to the shorter archive.
  const std::string check = "ERROR: failed check: the archive is cut short: entry 1 'B.VOC' ends at " +
                            std::to_string(whole.size() - 1) + ", past the archive's " +
                            std::to_string(cut.size()) + " bytes, and further entries follow!\n";
  // a damaged table's name is shown escaped, the message one line
  const std::string oddName = pakArchive({{"A", "abc"}, {"B\n\x1b[2J\\", "de"}, {"C", "f"}}, Ending::EmptyName);
  // Removes the "f" of the last member and the "e" of the middle one, so the fault is again at
  // entry 1 and member A before it is whole.
  const std::string oddCut = oddName.substr(0, oddName.size() - 2);
  // The line break, the escape character and the backslash each become \x and two hex digits,
  // while the printable "[2J" stays. Escaping the backslash too keeps a name that contains the
  // text \x0A apart from one that contains a real line break.
  const std::string oddCheck = "ERROR: failed check: the archive is cut short: entry 1 'B\\x0A\\x1B[2J\\x5C' ends at " +
                               std::to_string(oddName.size() - 1) + ", past the archive's " +
                               std::to_string(oddCut.size()) + " bytes, and further entries follow!\n";
  const std::string storedCheck = "ERROR: failed check: the archive is cut short: entry 1 'B.VOC' ends at " +
                                  std::to_string(0xFFFFFFFFu) + ", past the archive's " +
                                  std::to_string(whole.size()) + " bytes, and further entries follow!\n";
  // The walk checks entries as it reaches them, so ALGAE.CPS is listed or written before the fault
  // shows. With -o the walk goes on until the name is found: asking for C or the absent D
  // therefore ends in the cut message, not in "not found", while ALGAE.CPS is met before the cut
  // and succeeds.
  const ToolCase cases[] = {
      {.name = "list",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK"},
       .out = listing({{"ALGAE.CPS", 3}}),
       .err = check,
       .status = 1,
       .files = Files{{"A.PAK", cut}}},
      {.name = "extract all",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK", "-x"},
       .out = "",
       .err = check,
       .status = 1,
       .files = Files{{"A.PAK", cut}, {"ALGAE.CPS", "abc"}}},
      {.name = "the cut member",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK", "-o", "B.VOC"},
       .out = "",
       .err = check,
       .status = 1,
       .files = Files{{"A.PAK", cut}}},
      {.name = "a member after the cut",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK", "-o", "C"},
       .out = "",
       .err = check,
       .status = 1,
       .files = Files{{"A.PAK", cut}}},
      {.name = "a missing member",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK", "-o", "D"},
       .out = "",
       .err = check,
       .status = 1,
       .files = Files{{"A.PAK", cut}}},
      // the walk stops at the wanted member, which is whole
      {.name = "a member before the cut",
       .prepare = harness::writes({{"A.PAK", cut}}),
       .args = {"A.PAK", "-o", "ALGAE.CPS"},
       .out = "",
       .err = "",
       .status = 0,
       .files = Files{{"A.PAK", cut}, {"ALGAE.CPS", "abc"}}},
      {.name = "stored end past the archive",
       .prepare = harness::writes({{"A.PAK", stored}}),
       .args = {"A.PAK", "-x"},
       .out = "",
       .err = storedCheck,
       .status = 1,
       .files = Files{{"A.PAK", stored}, {"ALGAE.CPS", "abc"}}},
      {.name = "a name that is no plain text",
       .prepare = harness::writes({{"A.PAK", oddCut}}),
       .args = {"A.PAK", "-x"},
       .out = "",
       .err = oddCheck,
       .status = 1,
       .files = Files{{"A.PAK", oddCut}, {"A", "abc"}}},
      // a cut inside the last member cannot be told from a last end past the archive
      {.name = "cut inside the last member",
       .prepare = harness::writes({{"A.PAK", lastCut}}),
       .args = {"A.PAK", "-x"},
       .out = "",
       .err = "",
       .status = 0,
       .files = Files{{"A.PAK", lastCut}, {"ALGAE.CPS", "abc"}, {"C", "xy"}}},
  };
  harness::expectRuns("bundlepeek", cases);
}

// Covers a member of no bytes, which must still give a file, and data that contains a 0 byte. The
// length 3 passed to std::string is needed, as the literal would otherwise end at its first byte.
TEST(Bundlepeek, ExtractsEveryEntry) {
  Sandbox box;
  const std::vector<Member> members = {{"ALGAE.CPS", "abc"}, {"EMPTY.DAT", ""}, {"B.VOC", std::string("\0\1\2", 3)}};
  const std::string pak = pakArchive(members, Ending::EmptyName);
  box.write("A.PAK", pak);
  // The old content is 30 bytes and the member 3, so writing over it without truncating would
  // leave old bytes at the end and fail the comparison.
  box.write("B.VOC", "an older file that is replaced");
  const RunResult r = box.run("bundlepeek", {"A.PAK", "-x"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"ALGAE.CPS", "abc"}, {"EMPTY.DAT", ""}, {"B.VOC", members[2].data}}));
}

TEST(Bundlepeek, AnArchiveWithoutEntries) {
  // The smallest valid archive: four bytes of first offset and the 0 byte of an empty name. The
  // offset 5 points just past them, at the end of the file.
  const std::string pak = ByteWriter().u32le(5).u8(0);
  for (const char* option : {"-l", "-x"}) {
    Sandbox box;
    box.write("A.PAK", pak);
    const RunResult r = box.run("bundlepeek", {"A.PAK", option});
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(box.fileNames(), std::vector<std::string>{"A.PAK"}) << option;
  }
}

// The archive A.PAK of the three members, before the run.
const harness::Prepare kWithArchive = harness::writes({{"A.PAK", pakArchive(kThree, Ending::EmptyName)}});

// An argument that is not recognised is ignored and leaves the default, the listing. Shown by -h
// and by x, o and a lone dash, none of which starts with -x or -o.
TEST(Bundlepeek, RecognisesOptionsByTheirFirstTwoCharacters) {
  const std::string all = listing({{"ALGAE.CPS", 3}, {"B.VOC", 5}, {"C", 1}});
  const std::vector<std::string> extracted = {"A.PAK", "ALGAE.CPS", "B.VOC", "C"};
  // When -x and -o are both given, -x wins in either order and all three members are written. In
  // "-o -x" the second word is taken as the member's name, so no extraction of everything starts
  // and the run looks for a member called -x.
  const ToolCase cases[] = {
      {.prepare = kWithArchive, .args = {"A.PAK", "-h"}, .out = all, .status = 0, .fileNames = {"A.PAK"}},
      {.prepare = kWithArchive, .args = {"A.PAK", "x", "o", "-"}, .out = all, .status = 0, .fileNames = {"A.PAK"}},
      {.prepare = kWithArchive, .args = {"A.PAK", "-xtract"}, .out = "", .status = 0, .fileNames = extracted},
      {.prepare = kWithArchive,
       .args = {"A.PAK", "-o", "ALGAE.CPS", "-x"},
       .out = "",
       .status = 0,
       .fileNames = extracted},
      {.prepare = kWithArchive, .args = {"A.PAK", "-x", "-o", "B.VOC"}, .out = "", .status = 0, .fileNames = extracted},
      {.prepare = kWithArchive,
       .args = {"A.PAK", "-oops", "B.VOC"},
       .out = "",
       .status = 0,
       .fileNames = {"A.PAK", "B.VOC"}},
      // the name after -o is consumed
      {.prepare = kWithArchive,
       .args = {"A.PAK", "-o", "-x"},
       .out = "File '-x' not found in this pakfile",
       .status = 1,
       .fileNames = {"A.PAK"}},
  };
  harness::expectRuns("bundlepeek", cases);
}

// Names may occur twice in a table. The search stops at the first match, so the second TWICE
// neither replaces the first nor adds a file.
TEST(Bundlepeek, ExtractsOnlyTheFirstEntryOfTheExactName) {
  Sandbox box;
  const std::vector<Member> members = {{"ONE", "1"}, {"TWICE", "first"}, {"TWICE", "second"}};
  const std::string pak = pakArchive(members, Ending::EmptyName);
  box.write("A.PAK", pak);
  RunResult r = box.run("bundlepeek", {"A.PAK", "-o", "TWICE"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"TWICE", "first"}}));

  // Matching is case-sensitive. This run shares the sandbox with the one before, so the file TWICE
  // expected below is left over from that run.
  r = box.run("bundlepeek", {"A.PAK", "-o", "twice"});
  // The message goes to standard output and has no line break at its end; the failure is told by
  // the status.
  EXPECT_EQ(r.out, "File 'twice' not found in this pakfile");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"TWICE", "first"}}));
}

TEST(Bundlepeek, UsageAndMissingName) {
  // A missing name after -o is a usage error: status 2 and text on standard output, unlike faults
  // of the archive, which give status 1 and write to standard error.
  const std::string noName = "you have to add a filename to option -o\nlike: bundlepeek A_E.PAK -o ALGAE.CPS\n";
  // In the last case the archive does not exist either. Getting the -o message with status 2, and
  // no message about opening, shows which check runs first.
  const ToolCase cases[] = {
      {.prepare = kWithArchive, .out = kUsage, .err = "", .status = 0, .fileNames = {"A.PAK"}},
      {.prepare = kWithArchive, .args = {"A.PAK", "-o"}, .out = noName, .err = "", .status = 2, .fileNames = {"A.PAK"}},
      // the options are read before the archive
      {.prepare = kWithArchive,
       .args = {"missing.pak", "-x", "-o"},
       .out = noName,
       .err = "",
       .status = 2,
       .fileNames = {"A.PAK"}},
  };
  harness::expectRuns("bundlepeek", cases);
}

TEST(Bundlepeek, ArchivesThatDoNotOpen) {
  // The folder is made for each case, yet the expected names hold just A.PAK: fileNames lists
  // files, not folders.
  const auto withDirectory = [](Sandbox& b) {
    kWithArchive(b);
    b.makeDir("dir");
  };
  // The first argument is taken as the archive even if it looks like an option, so "-x A.PAK"
  // tries to open a file named -x. A folder gets its own message, without the system's error text
  // that a missing file gets.
  const ToolCase cases[] = {
      {.prepare = withDirectory,
       .args = {"missing.pak"},
       .out = "",
       .err = "ERROR: couldn't open file 'missing.pak'!\nmissing.pak: No such file or directory\n",
       .status = 1,
       .fileNames = {"A.PAK"}},
      // the archive comes first
      {.prepare = withDirectory,
       .args = {"-x", "A.PAK"},
       .out = "",
       .err = "ERROR: couldn't open file '-x'!\n-x: No such file or directory\n",
       .status = 1,
       .fileNames = {"A.PAK"}},
      {.prepare = withDirectory,
       .args = {"dir", "-x"},
       .out = "",
       .err = "ERROR: dir is not a regular file!\n",
       .status = 1,
       .fileNames = {"A.PAK"}},
  };
  harness::expectRuns("bundlepeek", cases);
}

TEST(Bundlepeek, MalformedTablesEndWithTheFailedCheck) {
  // Ten bytes in all: four of offset, "A" and its 0, four of end offset. The range [0, 8) lies
  // within the table itself, which the tool accepts, so this entry passes and the fault comes with
  // the next one.
  const std::string one = ByteWriter().u32le(0).raw("A").u8(0).u32le(8).str();  // entry A: [0, 8)
  struct Case {
    const char* name;
    std::string pak;
    std::string listed;  // the lines before the fault
    std::string check;
  };
  // The lengths matter. In "first offset beyond the archive" the file has 4 + 2 + 4 + 2 = 12
  // bytes; the stored end 0x20 is past that and belongs to the last entry, so it is clipped to 12,
  // which is less than the start 4294967280. In the last case the end 8 is not the size 10, so
  // another name is looked for at offset 10, where nothing is left.
  const Case cases[] = {
      {"empty archive", "", "", "the archive is shorter than the four bytes of its first offset"},
      {"three bytes", std::string("\x05\x00\x00", 3), "", "the archive is shorter than the four bytes of its first offset"},
      {"no name after the first offset", le32(4), "", "the name of entry 0 has no terminating 0 byte inside the archive"},
      {"unterminated name", le32(9) + "ABCDE", "", "the name of entry 0 has no terminating 0 byte inside the archive"},
      {"end offset cut short", le32(6) + std::string("AB\0\x07\x00", 5), "",
       "the end offset of entry 0 runs past the end of the archive"},
      {"entry ending before its start", ByteWriter().u32le(12).raw("A").u8(0).u32le(10).zeros(6), "",
       "entry 0 ends at 10, before its start at 12"},
      {"first offset beyond the archive", ByteWriter().u32le(0xFFFFFFF0).raw("A").u8(0).u32le(0x20).zeros(2), "",
       "entry 0 ends at 12, before its start at 4294967280"},
      {"second name unterminated", one + "BC", "Filename: A size: 8\n",
       "the name of entry 1 has no terminating 0 byte inside the archive"},
      {"table ends with the archive", one, "Filename: A size: 8\n",
       "the name of entry 1 has no terminating 0 byte inside the archive"},
  };
  for (const Case& c : cases) {
    for (const std::string mode : {"-l", "-x"}) {
      // The parentheses around " " + mode are needed: c.name is a plain char pointer and cannot be
      // added to a literal, so the std::string has to be formed first.
      harness::expectRun("bundlepeek",
                         {.name = c.name + (" " + mode),
                          .prepare = harness::writes({{"A.PAK", c.pak}}),
                          .args = {"A.PAK", mode},
                          .out = mode == "-l" ? c.listed : "",
                          .err = "ERROR: failed check: " + c.check + "!\n",
                          .status = 1},
                         [&](Sandbox& box, const RunResult&) {
                           // An entry checked before the fault has been written.
                           EXPECT_EQ(box.files().size(), mode == "-x" && !c.listed.empty() ? 2u : 1u);
                         });
    }
  }
}

// Offsets are 32-bit; a sparse file stands in for an archive of 4 GiB.
TEST(Bundlepeek, RefusesArchivesBeyondWhatItsOffsetsAddress) {
  SKIP_WITHOUT_POSIX_HARNESS();  // files under wine are bound to 2 GB
  Sandbox box;
  box.write("BIG.PAK", pakArchive(kThree, Ending::EmptyName));
  // 2^32 bytes is one more than 4294967295, the largest 32-bit value, so this is the smallest size
  // refused for that reason. The table in front stays valid, so nothing but the size can cause the
  // error.
  std::filesystem::resize_file(box.path("BIG.PAK"), uint64_t{1} << 32);
  const RunResult r = box.run("bundlepeek", {"BIG.PAK"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: failed check: the archive 'BIG.PAK' is larger than its 32-bit offsets can address!\n");
  EXPECT_EQ(r.status, 1);
}

// Each refused name gives one warning and the walk goes on, but the status is 1 at the end even
// though a later member was written.
TEST(Bundlepeek, RefusesNamesThatLeadOutOfTheCurrentDirectory) {
  Sandbox box;
  // An absolute path, ways up, the folder itself, a subfolder, and the backslash and drive forms
  // of Windows, which are refused on every platform.
  const std::vector<std::string> unsafe = {box.path("absolute"), "../up", "..", ".", "sub/file",
                                           "dir\\file", "C:drive"};
  std::vector<Member> members;
  std::string warnings;
  for (const std::string& name : unsafe) {
    members.push_back({name, "bad"});
    warnings += "WARNING: refusing to write '" + name + "': a member is written only under a plain file name!\n";
  }
  // Placed last so that its file proves the refusals before it did not stop the extraction.
  members.push_back({"GOOD", "good"});
  const std::string pak = pakArchive(members, Ending::EmptyName);
  box.write("A.PAK", pak);
  // With the folder in place, "sub/file" could be created. Its absence then shows a refusal by
  // name and not a failed open.
  box.makeDir("sub");

  RunResult r = box.run("bundlepeek", {"A.PAK", "-x"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, warnings);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"GOOD", "good"}}));
  // This path lies beside the sandbox folder, not in it, so it is looked up on its own.
  EXPECT_FALSE(std::filesystem::exists(box.path("../up")));

  // Picking the member by name must not get round the check that -x makes. GOOD is still there
  // from the first run.
  r = box.run("bundlepeek", {"A.PAK", "-o", "../up"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "WARNING: refusing to write '../up': a member is written only under a plain file name!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"GOOD", "good"}}));
  EXPECT_FALSE(std::filesystem::exists(box.path("../up")));
}

TEST(Bundlepeek, NeverWritesOverTheArchive) {
  Sandbox box;
  const std::string pak = pakArchive({{"A.PAK", "member"}, {"B", "b"}}, Ending::EmptyName);
  box.write("A.PAK", pak);
  // The archive is given as ./A.PAK while the member is called A.PAK, so comparing the two texts
  // would miss that they are the same file. B is still written after the refusal.
  const RunResult r = box.run("bundlepeek", {"./A.PAK", "-x"});
  EXPECT_EQ(r.err, "WARNING: refusing to write 'A.PAK': it is the archive itself!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"A.PAK", pak}, {"B", "b"}}));
}

// Something other than a regular file stands under a member's name.
TEST(Bundlepeek, ReportsFilesThatCannotBeCreated) {
  // The blocked name is the middle member, so there is one entry before it and one after it to
  // show whether the run goes on.
  const std::string pak = pakArchive(kThree, Ending::EmptyName);
  struct Case {
    const char* name;
    std::function<void(const Sandbox&)> block;  // puts something under the name B.VOC
    std::string err;
    bool posixOnly = false;  // a FIFO and /dev/null are POSIX's; Windows has its own tests of NUL and pipes
  };
  const Case cases[] = {
      {"directory", [](const Sandbox& b) { b.makeDir("B.VOC"); },
       "ERROR: couldn't create file 'B.VOC': Is a directory!\n"},
      {"pipe without a reader, which must not hang the run", [](const Sandbox& b) { b.makeFifo("B.VOC"); },
       "ERROR: couldn't create file 'B.VOC': No such device or address!\n", true},
      {"link to a device", [](const Sandbox& b) { std::filesystem::create_symlink("/dev/null", b.path("B.VOC")); },
       "ERROR: couldn't create file 'B.VOC': not a regular file!\n", true},
  };
  for (const Case& c : cases) {
    if (c.posixOnly && !harness::kPosixHarness) continue;
    for (const bool all : {true, false}) {
      // The lambda refers to the case and the archive by reference, which holds because expectRun
      // is called within the same pass of the loop.
      const auto prepare = [&](Sandbox& box) {
        box.write("A.PAK", pak);
        c.block(box);
      };
      const std::vector<std::string> args =
          all ? std::vector<std::string>{"A.PAK", "-x"} : std::vector<std::string>{"A.PAK", "-o", "B.VOC"};
      // With -x the failure costs just B.VOC: ALGAE.CPS before it and C after it are written. With
      // -o nothing else was asked for, so the archive stays alone. The status is 1 in both.
      const Files written = all ? Files{{"A.PAK", pak}, {"ALGAE.CPS", "abc"}, {"C", "x"}} : Files{{"A.PAK", pak}};
      harness::expectRun(
          "bundlepeek",
          {.name = c.name, .prepare = prepare, .args = args, .out = "", .err = c.err, .status = 1, .files = written});
    }
  }
}

// On a terminal -x keeps a status line of the entries that the table
// yields, up to a fault in it; nothing else is shown when all are written.
TEST(Bundlepeek, StatusLineOnATerminal) {
  std::vector<Member> members = kThree;
  ByteWriter faulty;
  faulty.raw(pakArchive(members, Ending::EmptyName));
  // The value must not be 0, which would mean "to the end of the archive" and be valid. An end of
  // 1 is before the entry's start and so a fault.
  faulty.patch32le(pakEndOffsetAt(members, 2), 1);  // the third entry ends before it starts
  for (const std::string& pak : {pakArchive(kThree, Ending::EmptyName), faulty.str()}) {
    // The total counts the entries before the fault: 2 for the damaged table, 3 for the whole one.
    // As it stands in the first status line, at 0 done, the table has been walked before the first
    // member counts as written.
    const std::string first = pak == faulty.str() ? "0/2 entries (0%), 0:00 elapsed" : "0/3 entries (0%), 0:00 elapsed";
    EXPECT_TRUE(harness::showsStatusLine("bundlepeek", {"A.PAK", "-x"}, [&](Sandbox& box) { box.write("A.PAK", pak); },
                                         first));
  }
}

}  // namespace
