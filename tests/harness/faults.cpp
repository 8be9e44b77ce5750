// The faults of a sound tool run that every harness brings about, and the
// whole suite.
#include "faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace faults {

// An encoder that is not on the search path, or is killed (POSIX alone has
// signals): the described lines, then one line that says why, status -1.
void expectEncoderFailureSaysWhy(const SoundTool& t) {
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> fault;
    std::string why;
    bool posixOnly;
  };
  const Case cases[] = {
      {"missing", [](Sandbox& b) { b.setEnv("PATH", b.controlDir()); }, "was not found on the search path", false},
      {"killed", [](Sandbox& b) { b.setEnv("FAKE_ENCODER_KILL_AT", "1"); }, "was killed by signal 9", true},
  };
  for (const Case& c : cases) {
    if (c.posixOnly && !harness::kPosixHarness) continue;
    const std::string what = t.tool + ", encoder " + c.name;
    Sandbox box;
    prepareWithEarlierOutput(t, box);
    const Files before = box.files();
    c.fault(box);
    const RunResult r = box.run(t.tool, t.args);
    EXPECT_NE(r.out.find("Got error from encoder. (check your parameters)\n"), std::string::npos) << what;
    const std::string reason = reasonOf(t, c.why);
    ASSERT_GE(r.err.size(), reason.size()) << what;
    EXPECT_EQ(r.err.substr(r.err.size() - reason.size()), reason) << what;
    EXPECT_EQ(r.status, 255) << what;
    expectEarlierOutputKept(t, before, box, what);
  }
}

// An input cut to a third while the third sound is encoded (an unfinished
// copy from a disc): the next read of it fails a check naming it, and
// nothing further is encoded. The input must be larger than a stream's
// buffer, or what the tool reads next was read before the cut.
void expectShrinkingInputEndsTheRun(const SoundTool& t) {
  if (t.readDuringRun.empty()) return;
  Sandbox box;
  prepareWithEarlierOutput(t, box);
  const Files before = box.files();
  const size_t size = box.read(t.readDuringRun).size();
  box.setEnv("FAKE_ENCODER_TRUNCATE_AT", "3");
  box.setEnv("FAKE_ENCODER_TRUNCATE", box.path(t.readDuringRun) + ":" + std::to_string(size / 3));
  const RunResult r = box.run(t.tool, t.args);
  EXPECT_EQ(r.err, "ERROR: failed check: " + t.readDuringRun + " keeps the " + std::to_string(size) +
                       " bytes it had when it was opened!\n")
      << t.tool;
  EXPECT_EQ(r.status, 1) << t.tool;
  // What was read before the cut may still be encoded (a stream reads
  // ahead), the sounds after it are not.
  EXPECT_GE(box.encoderCalls().size(), 3u) << t.tool;
  EXPECT_LT(box.encoderCalls().size(), t.encoderCalls) << t.tool;
  expectEarlierOutputKept(t, before, box, t.tool + ", input cut short");
}

// An output name that is a directory: the run fails when it comes to the
// output, with its encoder runs and temporary files behind it, and leaves
// no file of its own.
void expectOutputDirectoryLeavesNothing(const SoundTool& t) {
  Sandbox box;
  t.prepare(box);
  box.makeDir(t.output);
  const Files before = box.files();
  const RunResult r = box.run(t.tool, t.args);
  EXPECT_NE(r.status, 0) << t.tool << "\n" << r.out << r.err;
  EXPECT_EQ(filesAdded(t, before, box), std::vector<std::string>{}) << t.tool << ", output a directory";
}

// The faults every harness brings about, then the POSIX harness's own.
void expectNothingLost(const SoundTool& t, const std::string& fullDiskMessage, int fullDiskStatus) {
  expectEncoderFailureSaysWhy(t);
  expectShrinkingInputEndsTheRun(t);
  expectOutputDirectoryLeavesNothing(t);
  if (harness::kPosixHarness) expectPosixFaultsLoseNothing(t, fullDiskMessage, fullDiskStatus);
}

}  // namespace faults
