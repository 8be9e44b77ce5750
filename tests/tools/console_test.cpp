// What every tool does alike on the console: "--help", "-h" and "--version"
// as the only argument, and both streams in order when they go to one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes.h"
#include "mac_data.h"
#include "pak.h"
#include "sandbox.h"
#include "tool_case.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

const char* const kTools[] = {"bundlepeek", "clupack",  "discrip", "duetpack", "hashledger", "macunfold",
                              "reelpack",   "respack",  "romrip",  "tblpack",  "uncrunch",   "voicebankpack"};

// The usage text that --help shows: what the tool prints on bad usage (on
// standard error in macunfold's case), or uncrunch's own.
std::string usageText(const std::string& tool) {
  if (tool == "uncrunch") {
    return "Usage: uncrunch <file>...\nUnpacks each crunched file into a file beside it named <file>.out.\n";
  }
  Sandbox box;
  // duetpack runs without arguments; an unknown option shows its usage.
  const RunResult r = box.run(tool, tool == "duetpack" ? std::vector<std::string>{"-m"} : std::vector<std::string>{});
  return tool == "macunfold" ? r.err : r.out;
}

TEST(CommandLine, HelpAndVersionAloneEndWithStatusZero) {
  for (const std::string tool : kTools) {
    SCOPED_TRACE(tool);
    const std::string usage = usageText(tool);
    ASSERT_NE(usage, "");
    for (const char* help : {"--help", "-h"}) {
      Sandbox box;
      const RunResult r = box.run(tool, {help});
      EXPECT_EQ(r.out, usage) << help;
      EXPECT_EQ(r.err, "") << help;
      EXPECT_EQ(r.status, 0) << help;
      EXPECT_TRUE(box.files().empty()) << help;
    }
    Sandbox box;
    const RunResult r = box.run(tool, {"--version"});
    EXPECT_EQ(r.out, tool + " (adventure-data-tools) " PACKAGE_VERSION "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Beside other arguments the three words are read as they always were.
TEST(CommandLine, HelpAndVersionBesideOtherArguments) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"clupack", {"--version", "x.clu"}, "", 2},  // an unknown option: the usage text
      {"hashledger", {"--help", "--php"}, "", 2},
      {"tblpack", {"-h", "queen.1"}, "", 2},
      {"bundlepeek", {"--version", "-x"}, "ERROR: couldn't open file '--version'!\n", 1},
      {"uncrunch", {"-h", "--help"}, "-h: cannot open: No such file or directory\n--help: cannot open: No such file or directory\n", 1},
  };
  for (const Case& c : cases) {
    harness::expectRun(c.tool, {.name = c.tool + (" " + c.args[0]),
                                .args = c.args,
                                .out = c.status == 2 ? usageText(c.tool) : "",
                                .err = c.err,
                                .status = c.status});
  }
}

// Standard output is flushed before anything reaches standard error, so a
// log of both streams shows each message after the lines it follows.
TEST(StreamOrder, MessagesFollowTheLinesBeforeThemInOneFile) {
  struct Case {
    const char* name;
    const char* tool;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string input;
    std::string merged;  // how the file of both streams ends
    int status;
  };
  std::vector<PakMember> members = {{"A", "xy"}, {"B", "zz"}};
  ByteWriter pak;
  pak.raw(pakArchive(members, PakEnding::EmptyName));
  pak.patch32le(pakEndOffsetAt(members, 1), 1);  // B ends before it starts
  ByteWriter mac;
  mac.u32be(12).u32be(80).raw("good");
  macRecord(mac, 8, 4, "GOOD");
  macRecord(mac, 8, 100, "LONG");  // runs past the end of the file
  const Case cases[] = {
      {"a failed check after the listing (fatalError)", "bundlepeek", {{"A.PAK", pak}}, {"A.PAK"}, "",
       "Filename: A size: 2\nERROR: failed check: entry 1 ends at 1, before its start at 19!\n", 1},
      {"an error after a saved member (fatalError)", "macunfold", {{"data", mac}}, {"data"}, "",
       "extracting 'GOOD', saving as 'good'\nextracting 'LONG', saving as 'long'\n"
       "ERROR: 'data'. file out of bounds.!\n", 1},
      {"a line of the tool's own on standard error", "uncrunch", {{"short", "abc"}}, {"short", "missing"}, "",
       "short: decrunch error\nmissing: cannot open: No such file or directory\n", 1},
      {"an error after generated lines", "hashledger", {}, {"--php"}, "\tname\tDOS\ten\tabc\tg\n",
       " -->\n\nERROR: Entry on line 1 comes before any section line!\n", 1},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      for (const auto& [name, bytes] : c.files) box.write(name, bytes);
      box.mergeStreams();
    };
    harness::expectRun(c.tool,
                       {.name = c.name, .prepare = prepare, .args = c.args, .status = c.status, .input = c.input},
                       [&c](Sandbox&, const RunResult& r) {
                         const size_t tail = r.out.size() - std::min(r.out.size(), c.merged.size());
                         EXPECT_EQ(r.out.substr(tail), c.merged);
                       });
  }
}

}  // namespace
