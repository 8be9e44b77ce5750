// The faults of a sound tool run that only the POSIX harness brings about.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faults.h"
#include "small_filesystem.h"
#include "support/core/directory_lock.h"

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

// A link under a fixed temporary name or the lock's, leading outside the
// working directory to a file or to nothing: the run makes a file of its
// own there instead, never through the link, and ends as it would without
// it.
void expectLinksUnderTemporaryNamesLeadNowhere(const SoundTool& t) {
  std::vector<std::string> names = t.temporaries;
  names.push_back(lockPath(t.lockDirectory));
  for (const std::string& name : names) {
    for (const bool dangling : {false, true}) {
      const bool perSlot = name.find("-1.") != std::string::npos;
      const std::string what = t.tool + ", a" + (dangling ? " dangling" : "") + " link under " + name;
      Sandbox box;
      t.prepare(box);
      const std::string outside = "../outside";  // beside the working directory
      if (!dangling) box.write(outside, kEarlier);
      std::filesystem::create_symlink(box.path(outside), box.path(name));
      const RunResult r = box.run(t.tool, perSlot ? t.argsWithJobs : t.args);
      EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
      if (dangling) {
        EXPECT_FALSE(box.exists(outside)) << what << ": the run made the file it leads to";
      } else {
        EXPECT_EQ(box.read(outside), kEarlier) << t.tool << " wrote through a link under " << name;
      }
      EXPECT_FALSE(std::filesystem::is_symlink(box.path(name))) << what;
    }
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

// A disk that another program fills for a moment, while the run appends an
// encoded sound to its scratch data: the write fails long before the file
// is closed, and later writes pass again. The line that says why names that
// failure, not what later calls left in errno (here the encoders' starts on
// a search path whose first directory has no encoder, as many a user's has).
void expectAMomentarilyFullDiskSaysWhy(const SoundTool& t, int crowdAt, const std::string& message,
                                              const std::string& why) {
  Sandbox box;
  const harness::SmallFileSystem small(box.dir(), 8 << 20);
  if (!small.unavailable().empty()) GTEST_SKIP() << small.unavailable();
  prepareWithEarlierOutput(t, box);
  const Files before = box.files();
  box.setEnv("PATH", box.controlDir() + "/no-such-directory:" FAKE_ENCODER_DIR ":/usr/bin:/bin");
  box.setEnv("FAKE_ENCODER_CROWD", box.path("crowd"));
  box.setEnv("FAKE_ENCODER_CROWD_AT", std::to_string(crowdAt));
  const RunResult r = box.run(t.tool, t.args);
  EXPECT_NE(r.out.find(message), std::string::npos) << t.tool << "\n" << r.out << r.err;
  EXPECT_TRUE(r.err.size() >= why.size() && r.err.substr(r.err.size() - why.size()) == why) << t.tool << "\n" << r.err;
  EXPECT_EQ(r.status, 1) << t.tool;
  expectEarlierOutputKept(t, before, box, t.tool + ", a disk full for a moment");
}

// An input changed in place after the run has checked it (an image known
// by its CRC-32) and before the outputs are cut from it: what the run writes
// is what it checked, byte for byte as an undisturbed run writes it. The run
// is held by strace at its first statfs (the free-space check, which comes
// after the check of the input and before any output) while eight bytes at
// `at` of `input` change. Skipped where strace cannot trace.
void expectAChangeAfterTheCheckIsNotWritten(const std::string& tool, const std::string& input,
                                                   const std::string& bytes, size_t at) {
  const char* strace = "/usr/bin/strace";
  {
    Sandbox probe;
    if (access(strace, X_OK) != 0 || probe.runProgramAt(strace, {"-qq", "-o", "/dev/null", "/bin/true"}, "", false).status != 0) {
      GTEST_SKIP() << "strace is missing or cannot trace here (ptrace refused)";
    }
  }
  Sandbox undisturbed;
  undisturbed.write(input, bytes);
  const RunResult expected = undisturbed.run(tool, {input});

  Sandbox box;
  box.write(input, bytes);
  box.setEnv("ASAN_OPTIONS", "exitcode=99:abort_on_error=0:detect_leaks=0");  // LeakSanitizer cannot run traced
  const std::string trace = box.controlDir() + "/held";
  std::atomic<bool> changed{false};
  std::thread changer([&] {
    for (int wait = 0; wait < 6000; ++wait) {
      std::stringstream held;
      held << std::ifstream(trace).rdbuf();
      if (held.str().find("statfs(") != std::string::npos) {
        std::fstream image(box.path(input), std::ios::in | std::ios::out | std::ios::binary);
        image.seekp(static_cast<std::streamoff>(at));
        image.write("CHANGED!", 8);
        changed = image.good();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const RunResult r = box.runProgramAt(
      strace, {"-qq", "-o", trace, "-e", "trace=statfs", "-e", "inject=statfs:delay_enter=1000000:when=1",
               harness::toolPath(tool), input},
      "", true);
  changer.join();
  ASSERT_TRUE(changed) << tool << ": the run never came to its free-space check\n" << r.out << r.err;
  EXPECT_EQ(r.out, expected.out) << tool;
  EXPECT_EQ(r.err, expected.err) << tool;
  EXPECT_EQ(r.status, expected.status) << tool;
  Files written = box.files(), wanted = undisturbed.files();
  written.erase(input);
  wanted.erase(input);
  EXPECT_EQ(differences(wanted, written), "") << tool << " wrote bytes of its input that it had not checked";
}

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
