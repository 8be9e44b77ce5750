// Every tool that reads a file refuses, at once and naming it, an input
// that is a pipe or a directory: a pipe without a writer must not hold the
// run, and nothing is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "sandbox.h"
#include "tool_case.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

struct Case {
  std::string tool;
  std::vector<std::string> args;
  std::string irregular;  // made a pipe, then a directory
  std::function<void(const Sandbox&)> others = [](const Sandbox&) {};  // regular files beside it
  std::string err = "";   // when not the common refusal
};

TEST(IrregularInputs, AreRefusedAtOnceNamingThem) {
  const auto regular = [](std::vector<std::string> names) {
    return [names](const Sandbox& b) {
      for (const std::string& name : names) b.write(name, "not much");
    };
  };
  const Case cases[] = {
      {"clupack", {"in.clu"}, "in.clu"},
      {"voicebankpack", {"in.voc"}, "in.voc"},
      {"voicebankpack", {"--flac", "mac"}, "voices.idx"},
      {"respack", {"in.res"}, "in.res"},
      {"duetpack", {"--speech-only"}, "SPEECH/SPEECH1.CLU"},
      {"duetpack", {"--music-only"}, "MUSIC/1M2.WAV"},
      {"tblpack", {"--mp3", "queen.1"}, "queen.1"},
      {"tblpack", {"--mp3", "queen.1"}, "queen.tbl", regular({"queen.1"})},
      {"reelpack", {"a.san", "in", "out"}, "in/a.san", regular({"out/kept"})},
      {"reelpack", {"a.san", "in", "out"}, "in/a.flu", regular({"in/a.san", "out/kept"})},
      {"bundlepeek", {"in.pak", "-x"}, "in.pak"},
      {"macunfold", {"in.dat"}, "in.dat"},
      {"uncrunch", {"in.bin"}, "in.bin", regular({}), "in.bin: cannot read: not a regular file\n"},
      {"discrip", {"in.iso"}, "in.iso"},
      {"romrip", {"in.nes"}, "in.nes"},
  };
  for (const Case& c : cases) {
    for (const bool pipe : {true, false}) {
      const std::string what = c.tool + " with " + c.irregular + (pipe ? " a pipe" : " a directory");
      harness::Files before;
      const auto prepare = [&](Sandbox& box) {
        c.others(box);
        box.makeDir("SPEECH");
        box.makeDir("MUSIC");
        box.makeDir("in");
        if (pipe) {
          ASSERT_EQ(mkfifo(box.path(c.irregular).c_str(), 0644), 0);
        } else {
          box.makeDir(c.irregular);
        }
        before = box.files();
      };
      const std::string err = c.err.empty() ? "ERROR: " + c.irregular + " is not a regular file!\n" : c.err;
      harness::expectRun(c.tool, {.name = what, .prepare = prepare, .args = c.args, .out = "", .err = err, .status = 1},
                         [&before](Sandbox& box, const RunResult&) { EXPECT_EQ(box.files(), before); });
    }
  }
}

}  // namespace
