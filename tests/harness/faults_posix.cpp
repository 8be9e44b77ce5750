// The faults of a sound tool run that only the POSIX harness brings about.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "faults.h"
#include "small_filesystem.h"

namespace faults {

namespace {

// SIGTERM or SIGINT while an encoder runs: the run ends with 128 + the
// signal, its encoders end with it, and every file is as before the run.
void expectInterruptionLosesNothing(const SoundTool& t) {
  for (const int signal : {SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) {
    for (const std::vector<std::string>& args : runsOf(t)) {
      const std::string what = t.tool + " " + std::to_string(args.size()) + " arguments, signal " + std::to_string(signal);
      Sandbox box;
      prepareWithEarlierOutput(t, box);
      const Files before = box.files();
      box.setEnv("FAKE_ENCODER_HOLD_AT", std::to_string(t.holdAt));
      harness::RunningTool run = box.start(t.tool, args);
      const pid_t encoder = box.waitForHeldEncoder();
      run.signal(signal);
      const RunResult r = run.wait();
      EXPECT_EQ(r.status, 128 + signal) << what << "\n" << r.out << r.err;
      EXPECT_FALSE(harness::processExists(encoder)) << what;
      Files after = box.files();
      for (const std::string& completed : t.completedBeforeEncoder) after.erase(completed);
      EXPECT_EQ(differences(before, after), "") << what;
    }
  }
}

// Piped into a program that has ended: the first write to standard output
// meets SIGPIPE, and the run ends as an interrupted one does, with its
// encoders, its temporary files and its lock gone and the earlier output
// as it was.
void expectBrokenPipeLosesNothing(const SoundTool& t) {
  for (const std::vector<std::string>& args : runsOf(t)) {
    const std::string what = t.tool + " " + std::to_string(args.size()) + " arguments, output pipe broken";
    Sandbox box;
    prepareWithEarlierOutput(t, box);
    const Files before = box.files();
    box.breakOutputPipe();
    const RunResult r = box.run(t.tool, args);
    EXPECT_EQ(r.status, 128 + SIGPIPE) << what << "\n" << r.err;
    Files after = box.files();
    for (const std::string& completed : t.completedBeforeEncoder) after.erase(completed);
    EXPECT_EQ(differences(before, after), "") << what;
  }
}

// A second run in the directory of one that runs stops at once and
// touches nothing; the first one then ends as it would alone.
void expectOneConversionPerDirectory(const SoundTool& t) {
  Sandbox box;
  prepareWithEarlierOutput(t, box);
  box.setEnv("FAKE_ENCODER_HOLD_AT", std::to_string(t.holdAt));
  harness::RunningTool first = box.start(t.tool, t.args);
  box.waitForHeldEncoder();
  const Files meanwhile = box.files();
  const RunResult second = box.run(t.tool, t.args);
  char directory[PATH_MAX];
  ASSERT_NE(realpath(box.path(t.lockDirectory).c_str(), directory), nullptr);
  EXPECT_EQ(second.err, "ERROR: another conversion is running in " + std::string(directory) + "!\n") << t.tool;
  EXPECT_EQ(second.status, 1) << t.tool;
  EXPECT_EQ(differences(meanwhile, box.files()), "") << t.tool;
  box.releaseEncoder();
  const RunResult r = first.wait();
  EXPECT_EQ(r.status, 0) << t.tool << "\n" << r.out << r.err;
  EXPECT_TRUE(box.read(t.output) != kEarlier) << t.tool;
  EXPECT_FALSE(box.exists(t.lockDirectory + "/tempfile.lock")) << t.tool;
}

// A disk that fills while the final output is written: the output that
// stood there stays, and the run fails with the tool's message.
void expectFullDiskKeepsTheEarlierOutput(const SoundTool& t, const std::string& message, int status) {
  size_t outputSize = 0;
  {
    Sandbox box;
    t.prepare(box);
    ASSERT_EQ(box.run(t.tool, t.args).status, 0) << t.tool;
    outputSize = box.read(t.output).size();
  }
  Sandbox box;
  prepareWithEarlierOutput(t, box);
  const Files before = box.files();
  box.limitFileSize(outputSize - 1);
  const RunResult r = box.run(t.tool, t.args);
  EXPECT_NE((r.out + r.err).find(message), std::string::npos) << t.tool << "\n" << r.out << r.err;
  EXPECT_EQ(r.status, status) << t.tool;
  expectEarlierOutputKept(t, before, box, t.tool + ", full disk");
}

// A link under a fixed temporary name, leading outside the working
// directory: the run writes a file of its own there instead, never through
// the link, and ends as it would without it.
void expectLinksUnderTemporaryNamesLeadNowhere(const SoundTool& t) {
  for (const std::string& name : t.temporaries) {
    const bool perSlot = name.find("-1.") != std::string::npos;
    Sandbox box;
    t.prepare(box);
    const std::string outside = "../outside";  // beside the working directory
    box.write(outside, kEarlier);
    std::filesystem::create_symlink(box.path(outside), box.path(name));
    const RunResult r = box.run(t.tool, perSlot ? t.argsWithJobs : t.args);
    EXPECT_EQ(r.status, 0) << t.tool << ", a link under " << name << "\n" << r.out << r.err;
    EXPECT_EQ(box.read(outside), kEarlier) << t.tool << " wrote through a link under " << name;
    EXPECT_FALSE(std::filesystem::is_symlink(box.path(name))) << t.tool << ", " << name;
  }
}

// A run killed while an encoder runs (SIGKILL, which no program can catch)
// leaves the hidden names of its outputs: the next run clears them before it
// writes (an earlier output that the killed run had kept aside comes back
// first), but not the temporary of a run that still runs, and ends as it
// would alone.
void expectAKilledRunsLeftoversGoWithTheNextRun(const SoundTool& t) {
  Sandbox box;
  prepareWithEarlierOutput(t, box);
  for (const std::string& other : t.otherOutputs) box.write(other, kEarlier);
  box.setEnv("FAKE_ENCODER_HOLD_AT", std::to_string(t.holdAt));
  harness::RunningTool killed = box.start(t.tool, t.args);
  const pid_t encoder = box.waitForHeldEncoder();
  killed.signal(SIGKILL);
  EXPECT_EQ(killed.wait().status, 128 + SIGKILL) << t.tool;
  kill(encoder, SIGKILL);
  const std::vector<std::string> leftByKilled = hiddenFiles(box);

  const size_t slash = t.output.rfind('/');
  const std::string live = t.output.substr(0, slash + 1) + "." + t.output.substr(slash + 1) + "-" +
                           std::to_string(getpid()) + "-1.part";
  box.write(live, "the temporary of a run that runs");
  box.setEnv("FAKE_ENCODER_HOLD_AT", "0");
  const RunResult r = box.run(t.tool, t.args);
  EXPECT_EQ(r.status, 0) << t.tool << "\n" << r.out << r.err;
  EXPECT_EQ(hiddenFiles(box), std::vector<std::string>{live})
      << t.tool << ": the killed run left " << testing::PrintToString(leftByKilled);
  EXPECT_NE(box.read(t.output), kEarlier) << t.tool;
  for (const std::string& other : t.otherOutputs) EXPECT_NE(box.read(other), kEarlier) << t.tool << ", " << other;
}

// An encoder that fills the file system while it writes its output and
// exits 0 all the same: the output counts as cut short, an encoder failure
// that names the full directory (where the encoder writes, the lock's),
// with one encoder or several.
void expectEncoderOutputOnAFullDiskIsAFailure(const SoundTool& t) {
  for (const std::vector<std::string>& args : runsOf(t)) {
    const std::string what = t.tool + " " + std::to_string(args.size()) + " arguments, encoder output cut short";
    Sandbox box;
    const harness::SmallFileSystem small(box.dir(), 8 << 20);
    if (!small.unavailable().empty()) GTEST_SKIP() << small.unavailable();
    prepareWithEarlierOutput(t, box);
    const Files before = box.files();
    box.setEnv("FAKE_ENCODER_FILL", "1");
    const RunResult r = box.run(t.tool, args);
    EXPECT_NE(r.out.find("Got error from encoder. (check your parameters)\n"), std::string::npos) << what;
    const std::string reason = reasonOf(t, "may have been cut short: " + t.lockDirectory + " is full");
    EXPECT_TRUE(r.err.size() >= reason.size() && r.err.substr(r.err.size() - reason.size()) == reason)
        << what << ": " << r.err;
    EXPECT_EQ(r.status, 255) << what;
    expectEarlierOutputKept(t, before, box, what);
  }
}

}  // namespace

// The full file system comes last: where the test runs as a user other
// than root, it is mounted in a user namespace in which the test is root
// from then on.
void expectPosixFaultsLoseNothing(const SoundTool& t, const std::string& fullDiskMessage, int fullDiskStatus) {
  expectInterruptionLosesNothing(t);
  expectBrokenPipeLosesNothing(t);
  expectOneConversionPerDirectory(t);
  expectFullDiskKeepsTheEarlierOutput(t, fullDiskMessage, fullDiskStatus);
  expectLinksUnderTemporaryNamesLeadNowhere(t);
  expectAKilledRunsLeftoversGoWithTheNextRun(t);
  expectEncoderOutputOnAFullDiskIsAFailure(t);
}

}  // namespace faults
