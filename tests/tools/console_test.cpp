// What every tool does alike on the console: "--help", "-h" and "--version"
// as the only argument, both streams in order when they go to one file, why
// a file did not open, and "--" before file names that begin with '-'.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes.h"
#include "mac_data.h"
#include "pak.h"
#include "sandbox.h"
#include "speech_cluster.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

const char* const kTools[] = {"bundlepeek", "clupack",  "discrip", "duetpack", "hashledger", "macunfold",
                              "reelpack",   "respack",  "romrip",  "tblpack",  "uncrunch",   "voicebankpack"};

// The usage text that --help shows: what the tool prints on bad usage (on
// standard error in macunfold's case), or uncrunch's own.
std::string usageText(const std::string& tool) {
  if (tool == "uncrunch") {
    return "Usage: uncrunch <file>...\nUnpacks each crunched file into a file beside it named <file>.out.\n" +
           usageTail(tool);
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

// After the tool's own text each usage text lists the options that the text
// does not name, in its layout: --jobs and --verify where the tool has them,
// --help where the text lacks it, and --version.
TEST(CommandLine, HelpListsEveryOption) {
  for (const std::string tool : kTools) {
    SCOPED_TRACE(tool);
    Sandbox box;
    const RunResult r = box.run(tool, {"--help"});
    const std::string tail = usageTail(tool);
    ASSERT_GT(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    for (const char* option : {"--help", "--version"}) EXPECT_NE(r.out.find(option), std::string::npos) << option;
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
      {"bundlepeek", {"--version", "-x"}, "ERROR: couldn't open file '--version'!\n--version: No such file or directory\n", 1},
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

// A file that does not open: the tool's own message, then on standard error
// the line that says why. Root reads every file, so the unreadable case runs
// as an unprivileged user.
TEST(FailureReasons, AFileThatDoesNotOpenSaysWhy) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    std::string path;     // missing, or there without read permission
    std::string message;  // the tool's own; empty: not checked
    bool onStandardError;
    int status;
  };
  const Case cases[] = {
      {"clupack", {"x.clu"}, "x.clu", "Cannot open file: x.clu\n", false, 1},
      {"respack", {"--vorbis", "x.res"}, "x.res", "Cannot open file: x.res\n", false, 1},
      {"voicebankpack", {"--flac", "x.voc"}, "x.voc", "Cannot open file: x.voc\n", false, 255},
      {"tblpack", {"--mp3", "queen.1"}, "queen.1", "Cannot open file: queen.1\n", false, 255},
      {"reelpack", {"a.san", "in", "out"}, "in/a.san", "Cannot open file: in/a.san\n", false, 255},
      {"bundlepeek", {"x.pak"}, "x.pak", "ERROR: couldn't open file 'x.pak'!\n", true, 1},
      {"discrip", {"x.iso"}, "x.iso", "Error: unable to open file x.iso for input!\n", true, 1},
      {"romrip", {"x.nes"}, "x.nes", "Error: unable to open file x.nes for input!\n", true, 1},
      {"macunfold", {"x"}, "x", "ERROR: Could not open 'x'.!\n", true, 1},
      {"duetpack", {"--speech-only"}, "SPEECH/SPEECH1.CLU", "", false, 0},  // CD 2 is converted
  };
  for (const Case& c : cases) {
    for (const bool unreadable : {false, true}) {
      const auto prepare = [&c, unreadable](Sandbox& box) {
        box.makeDir("in");
        box.makeDir("out");
        box.write("SPEECH/SPEECH2.CLU", speech::cluster({}));
        if (unreadable) {
          box.write(c.path, "data");
          ASSERT_EQ(chmod(box.path(c.path).c_str(), 0), 0);
          ASSERT_TRUE(box.withoutPrivileges());
        }
      };
      const std::string reason = c.path + (unreadable ? ": Permission denied\n" : ": No such file or directory\n");
      harness::ToolCase run{std::string(c.tool) + (unreadable ? ", unreadable" : ", missing"), prepare, c.args};
      if (!c.message.empty()) run.out = c.onStandardError ? "" : c.message;
      run.err = (c.onStandardError ? c.message : "") + reason;
      run.status = c.status;
      harness::expectRun(c.tool, run);
    }
  }
}

// "--" ends the options: the word after it is a file name, though it begins
// with '-' (each file here is missing, so the message names it).
TEST(EndOfOptions, TheNextWordIsAFileName) {
  const harness::ToolCase cases[] = {
      {"", nullptr, {"--", "-r.res"}, "Cannot open file: -r.res\n", "-r.res: No such file or directory\n", 1},
      {"", nullptr, {"--flac", "--", "-v.voc"}, "Cannot open file: -v.voc\n", "-v.voc: No such file or directory\n", 255},
      {"", nullptr, {"--ogg", "-q", "6", "--", "-q.1"}, "Cannot open file: -q.1\n", "-q.1: No such file or directory\n",
       255},
      {"", [](Sandbox& b) { b.makeDir("in"), b.makeDir("out"); }, {"--jobs", "2", "--", "-a.san", "in", "out"},
       "Cannot open file: in/-a.san\n", "in/-a.san: No such file or directory\n", 255},
      {"", nullptr, {"--", "-x"}, "", "ERROR: couldn't open file '-x'!\n-x: No such file or directory\n", 1},
      {"", nullptr, {"--", "-d.iso"}, "", "Error: unable to open file -d.iso for input!\n-d.iso: No such file or directory\n", 1},
      {"", nullptr, {"--", "-r.nes"}, "", "Error: unable to open file -r.nes for input!\n-r.nes: No such file or directory\n", 1},
      {"", nullptr, {"--", "-m"}, "", "ERROR: Could not open '-m'.!\n-m: No such file or directory\n", 1},
      {"", nullptr, {"--", "-u", "--"}, "", "-u: cannot open: No such file or directory\n--: cannot open: No such file or directory\n", 1},
  };
  const char* const tools[] = {"respack", "voicebankpack", "tblpack", "reelpack", "bundlepeek",
                               "discrip", "romrip",        "macunfold", "uncrunch"};
  for (size_t k = 0; k < std::size(cases); ++k) harness::expectRun(tools[k], cases[k]);
}

}  // namespace
