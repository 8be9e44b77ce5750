// macunfold, run as a black box: members saved under small-letter names,
// the bounds of the record area and of each member, and unsafe names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "mac_data.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

using Files = std::map<std::string, std::string>;

const std::string kUsage =
    "error: you must specify the mac data file on the command line.\n"
    " i.e. % macunfold \"Sam & Max Demo Data\"\n"
    "\nA note on usage. Some Lucas Arts CDs appear to contains only an application.\n"
    "They actually contain a seperate data file as an invisible file.\n" + usageTail("macunfold");

using Member = MacMember;

// Builds the console line for one member. The tool prints it before it checks the member's bounds,
// its saved name or whether the output can be created, so refused and failed members have their
// line too; a record without a name fails earlier and has none.
std::string line(const std::string& name, const std::string& saved) {
  return "extracting '" + name + "', saving as '" + saved + "'\n";
}

TEST(Macunfold, UsageOnStandardError) {
  // The first element names its type because the type of the braced list is deduced from it; the
  // bare braces after it then convert. One run has too few arguments and one too many, beside a
  // valid data file, so that the listing at the end would show a member extracted anyway.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"data", "more"}}) {
    Sandbox box;
    box.write("data", macDataFile({{"A", "a"}}));
    const RunResult r = box.run("macunfold", args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(box.fileNames(), std::vector<std::string>{"data"});
  }
}

TEST(Macunfold, SavesEveryMemberInSmallLetters) {
  // A member name of bytes that are no UTF-8 names a file of those very
  // bytes on POSIX; Windows keeps names as UTF-16, which cannot hold them.
  if (!harness::kPosixHarness) GTEST_SKIP() << "file names of any bytes are POSIX only";
  Sandbox box;
  // Some expectations below refer to members by index (1, 3 and 6), so a new member goes at the
  // end. '@' and '[' are the neighbours of 'A' and 'Z' in ASCII and catch a range that is one too
  // wide. The data that starts with a NUL byte needs its explicit length, or it would be cut to
  // nothing.
  const std::vector<Member> members = {
      {"README.TXT", "read me"},
      {"Mixed Case 9.Dat", std::string("\0\1\2", 3)},
      {"EMPTY", ""},
      {"\xC4HRE@[Z]", "bytes outside A to Z stay as they are"},
      {"Twice", "first"},
      {"TWICE", "second"},  // the later record of one name wins
      {std::string(31, 'N'), "a name that fills 31 bytes and its NUL"},
  };
  const std::string file = macDataFile(members);
  box.write("Sam & Max Data", file);
  // Longer than the member's 7 bytes, so that writing into it without truncating would leave a
  // tail.
  box.write("readme.txt", "an older file that is replaced");
  const RunResult r = box.run("macunfold", {"Sam & Max Data"});
  EXPECT_EQ(r.out, line("README.TXT", "readme.txt") + line("Mixed Case 9.Dat", "mixed case 9.dat") +
                       line("EMPTY", "empty") + line("\xC4HRE@[Z]", "\xC4hre@[z]") + line("Twice", "twice") +
                       line("TWICE", "twice") + line(std::string(31, 'N'), std::string(31, 'n')));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.files(), (Files{{"Sam & Max Data", file},
                                {"readme.txt", "read me"},
                                {"mixed case 9.dat", members[1].data},
                                {"empty", ""},
                                {"\xC4hre@[z]", members[3].data},
                                {"twice", "second"},
                                {std::string(31, 'n'), members[6].data}}));
}

TEST(Macunfold, CutsANameWithoutNulAfterWarning) {
  Sandbox box;
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 bytes, no NUL
  const std::string cut = "abcdefghijklmnopqrstuvwxyz01234";
  // The name field of a record is 32 bytes. The console line shows the name in full, while the
  // saved name and the warning keep 31 characters. The warning does not change the status, and
  // NEXT shows that the following record is still found 40 bytes on.
  const std::string file = macDataFile({{full, "full"}, {"NEXT", "next"}});
  box.write("data", file);
  const RunResult r = box.run("macunfold", {"data"});
  EXPECT_EQ(r.out, line(full, cut) + line("NEXT", "next"));
  EXPECT_EQ(r.err, "\nwarning: '" + cut + "'. file name not null terminated.\n" +
                       "data file 'data' may be not a file macunfold can extract.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.files(), (Files{{"data", file}, {cut, "full"}, {"next", "next"}}));
}

TEST(Macunfold, BoundsOfTheRecordArea) {
  struct Case {
    const char* name;
    std::string file;
    std::string err;  // empty: accepted, nothing extracted
  };
  const std::string outOfBounds = "ERROR: 'data'. file records out of bounds.!\n";
  const std::string notMultiple = "ERROR: 'data'. file record length not multiple of 40.!\n";
  // R = 12 and L = 40 make the record area end at byte 52, the file's size. The member starts at
  // offset 0, so it consists of the first four header bytes, 00 00 00 0C: a member may also lie
  // over the header.
  ByteWriter endsAtTheEnd;
  endsAtTheEnd.u32be(12).u32be(40).zeros(4);
  macRecord(endsAtTheEnd, 0, 4, "HEAD");  // R + L = F
  // R is the offset of the record area, L its length and F the file size; the header holds R and L
  // as big-endian 32-bit numbers. One past the end is 8 + 40 = 48 in a file of 47 bytes. In the
  // wrapping row 0xFFFFFFF0 + 0x20 gives 0x10 in 32 bits, which would pass as inside the file. The
  // row with L = 60 and 59 bytes breaks both rules and shows which message wins.
  const Case cases[] = {
      {"L = 0 with R = F", ByteWriter().u32be(8).u32be(0), ""},
      {"L = 0 with R = F + 1", ByteWriter().u32be(9).u32be(0), outOfBounds},
      {"R + L one past the end", ByteWriter().u32be(8).u32be(40).zeros(39), outOfBounds},
      {"R + L wraps around 32 bits", ByteWriter().u32be(0xFFFFFFF0).u32be(0x20).zeros(40), outOfBounds},
      {"L not a multiple of 40", ByteWriter().u32be(8).u32be(60).zeros(60), notMultiple},
      {"out of bounds is checked first", ByteWriter().u32be(8).u32be(60).zeros(59), outOfBounds},
      {"empty file", "", outOfBounds},
      {"header cut short", ByteWriter().u32be(0).u16be(0), outOfBounds},
  };
  for (const Case& c : cases) {
    harness::expectRun("macunfold", {.name = c.name,
                                     .prepare = harness::writes({{"data", c.file}}),
                                     .args = {"data"},
                                     .out = "",
                                     .err = c.err,
                                     .status = c.err.empty() ? 0 : 1,
                                     .fileNames = {"data"}});
  }

  Sandbox box;
  box.write("data", endsAtTheEnd);
  const RunResult r = box.run("macunfold", {"data"});
  EXPECT_EQ(r.out, line("HEAD", "head"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("head"), endsAtTheEnd.str().substr(0, 4));
}

// Records after a good first member; what the first wrote stays on disk.
TEST(Macunfold, RecordErrorsKeepTheMembersBefore) {
  struct Case {
    const char* name;
    uint32_t offset;
    uint32_t size;
    std::string memberName;
    std::string out;
    std::string err;
  };
  // Fixture below: 8 header bytes, "good" at 8, "tail!" at 12, records at 17.
  const uint32_t fileSize = 8 + 4 + 5 + 80;
  // The file has 97 bytes: the records start at 17 and take 2 x 40. A member at 12 may have 97 -
  // 12 = 85 bytes, which takes in the records themselves; 86 is refused. 0xFFFFFFF0 + 0x20 wraps
  // to 16, which would look valid in 32 bits. The name is checked before the console line is
  // printed and the bounds after it, hence the empty out in the last row alone.
  const Case cases[] = {
      {"member ending at the end of the file", 12, fileSize - 12, "LAST", line("LAST", "last"), ""},
      {"member one byte longer", 12, fileSize - 11, "LAST", line("LAST", "last"),
       "ERROR: 'data'. file out of bounds.!\n"},
      {"member bounds wrapping around 32 bits", 0xFFFFFFF0, 0x20, "WRAP", line("WRAP", "wrap"),
       "ERROR: 'data'. file out of bounds.!\n"},
      {"name beginning with NUL", 12, 5, std::string("\0HIDDEN", 7), "", "ERROR: 'data'. file has no name.!\n"},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    w.u32be(17).u32be(80).raw("good").raw("tail!");
    macRecord(w, 8, 4, "GOOD");
    macRecord(w, c.offset, c.size, c.memberName);
    ASSERT_EQ(w.size(), fileSize);
    Files expected = {{"data", w}, {"good", "good"}};
    if (c.err.empty()) expected["last"] = w.str().substr(12);
    harness::expectRun("macunfold", {.name = c.name,
                                     .prepare = harness::writes({{"data", w}}),
                                     .args = {"data"},
                                     .out = line("GOOD", "good") + c.out,
                                     .err = c.err,
                                     .status = c.err.empty() ? 0 : 1,
                                     .files = expected});
  }
}

TEST(Macunfold, DataFilesThatDoNotOpen) {
  for (const char* path : {"missing", "dir"}) {
    Sandbox box;
    box.makeDir("dir");
    const RunResult r = box.run("macunfold", {path});
    EXPECT_EQ(r.out, "") << path;
    // A directory gets a single line, a missing file the tool's line and the system's reason. The
    // comparison goes through std::string because comparing two char pointers would compare
    // addresses.
    const std::string err = path == std::string("dir") ? "ERROR: dir is not a regular file!\n"
                                                       : std::string("ERROR: Could not open '") + path + "'.!\n" +
                                                             path + ": No such file or directory\n";
    EXPECT_EQ(r.err, err) << path;
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_TRUE(box.files().empty()) << path;
  }
}

TEST(Macunfold, RefusesNamesThatLeadOutOfTheCurrentDirectory) {
  Sandbox box;
  const std::vector<std::string> unsafe = {"../UP", "..", ".", "SUB/FILE", "/TMP/MACUNFOLD-ROOTED", "DIR\\FILE", "C:DRIVE",
                                           "Disk:Folder"};
  std::vector<Member> members;
  std::string out;
  std::string err;
  for (const std::string& name : unsafe) {
    members.push_back({name, "bad"});
    std::string saved = name;
    for (char& ch : saved) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out += line(name, saved);
    err += "WARNING: '" + saved + "' not saved: a member is saved only under a plain file name!\n";
  }
  members.push_back({"GOOD", "good"});
  out += line("GOOD", "good");
  const std::string file = macDataFile(members);
  box.write("data", file);
  // With sub/ in place, SUB/FILE could be created if it were not refused; without it the attempt
  // would fail for another reason.
  box.makeDir("sub");
  const RunResult r = box.run("macunfold", {"data"});
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"data", file}, {"good", "good"}}));
  // ../up lies beside the sandbox's directory, where the listing above does not look.
  EXPECT_FALSE(std::filesystem::exists(box.path("../up")));
}

// A member saved under the data file's own name would truncate the file
// that the later records are still read from.
TEST(Macunfold, NeverWritesOverTheDataFile) {
  Sandbox box;
  const std::string file = macDataFile({{"DATA", "member"}, {"AFTER", "after"}});
  box.write("data", file);
  // The argument is spelled ./data and the member data, so comparing the two as text would not
  // find that they are one file. The skipped member makes the status 1, yet AFTER is still read
  // from the intact data file.
  const RunResult r = box.run("macunfold", {"./data"});
  EXPECT_EQ(r.out, line("DATA", "data") + line("AFTER", "after"));
  EXPECT_EQ(r.err, "WARNING: 'data' not saved: it is the data file itself!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"data", file}, {"after", "after"}}));
}

TEST(Macunfold, AnOutputThatCannotBeCreatedEndsTheRun) {
  Sandbox box;
  const std::string file = macDataFile({{"FIRST", "1"}, {"BLOCKED", "2"}, {"THIRD", "3"}});
  box.write("data", file);
  box.makeDir("blocked");
  const RunResult r = box.run("macunfold", {"data"});
  // Unlike a refused name, a file that cannot be created stops the run: THIRD has no console line,
  // and FIRST stays saved.
  EXPECT_EQ(r.out, line("FIRST", "first") + line("BLOCKED", "blocked"));
  EXPECT_EQ(r.err, "ERROR: Could not create 'blocked'.!\nblocked: Is a directory\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"data", file}, {"first", "1"}}));
}

// On a terminal a status line counts the members, also past one not saved.
TEST(Macunfold, StatusLineOnATerminal) {
  const std::string data = macDataFile({{"A", "a"}, {"B/C", "bc"}, {"D", "d"}});
  EXPECT_TRUE(harness::showsStatusLine("macunfold", {"data"}, [&](Sandbox& box) { box.write("data", data); },
                                       "0/3 members (0%), 0:00 elapsed"));
}

}  // namespace
