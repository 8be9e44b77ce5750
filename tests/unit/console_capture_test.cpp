// The console capture of encoder jobs: what the process and a job's program
// print while a job is captured goes into its files, nothing of it reaches
// the console before its replay, and a capture kept in memory survives the
// reuse of its files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console.h"
#include "support/core/diagnostics.h"
#include "support/jobs/console_capture.h"
#include "support/jobs/process.h"

namespace {

// Descriptors 1 and 2 sent to two files, or to one, while the object lives:
// the console that a ConsoleCapture made meanwhile finds.
class FileConsole {
 public:
  explicit FileConsole(bool merged) : out_(std::tmpfile()), err_(merged ? nullptr : std::tmpfile()) {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    dup2(fileno(out_.get()), 1);
    dup2(fileno(err_ ? err_.get() : out_.get()), 2);
  }
  ~FileConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
  }
  std::string out() {
    std::fflush(stdout);
    return harness::contentsOf(out_.get());
  }
  std::string err() {
    std::fflush(stderr);
    return err_ ? harness::contentsOf(err_.get()) : "";
  }

 private:
  harness::Stream out_;
  harness::Stream err_;
  int savedOut_ = -1;
  int savedErr_ = -1;
};

void runWithCapturedDescriptors(const JobConsole& job, const char* script) {
  const int pid = startProgram({"sh", "-c", script}, job.outFd(), job.errFd());
  ProgramEnd end;
  ASSERT_GT(pid, 0);
  collectProgram(pid, true, end);
}

// What one job shows on a console of two files, or of one: `print` runs
// while the job is captured, then the job's program prints a line on each
// stream and the tool prints "after" on the console before the replay.
struct Shown {
  bool merged = false;        // as the capture found the console
  std::string out;            // the console's standard output (both streams when merged)
  std::string err;
  std::string beforeReplay;   // what the console's standard output held before the replay
};

template <typename Print>
Shown showJob(bool oneFile, Print print) {
  Shown shown;
  FileConsole terminal(oneFile);
  ConsoleCapture capture;
  shown.merged = capture.mergedStreams();
  JobConsole job;
  capture.start(job);
  EXPECT_TRUE(capture.capturing());
  print();
  capture.stop();
  runWithCapturedDescriptors(job, "echo program line; echo program message >&2");
  std::printf("after\n");
  shown.beforeReplay = terminal.out();
  EXPECT_EQ(terminal.err(), "");
  capture.replay(job);
  shown.out = terminal.out();
  shown.err = terminal.err();
  capture.giveBack(job);
  return shown;
}

TEST(ConsoleCapture, HoldsWhatTheProcessAndItsProgramPrintUntilTheReplay) {
  const Shown shown = showJob(false, [] {
    std::printf("tool line\n");
    std::fprintf(stderr, "tool message\n");
  });
  EXPECT_FALSE(shown.merged);
  EXPECT_EQ(shown.beforeReplay, "after\n");
  EXPECT_EQ(shown.out, "after\ntool line\nprogram line\n");
  EXPECT_EQ(shown.err, "tool message\nprogram message\n");
}

// Both streams in one file: one capture keeps them in the order written (a
// message flushes standard output first, as the tools' messages do).
TEST(ConsoleCapture, OneFileForBothStreamsKeepsTheirOrder) {
  const Shown shown = showJob(true, [] {
    std::printf("line 1\n");
    printToStderr("message 1\n");
    std::printf("line 2\n");
  });
  EXPECT_TRUE(shown.merged);
  EXPECT_EQ(shown.beforeReplay, "after\n");
  EXPECT_EQ(shown.out, "after\nline 1\nmessage 1\nline 2\nprogram line\nprogram message\n");
}

// A kept capture gives its files to the next job and still replays its own
// text; the next job starts empty.
TEST(ConsoleCapture, AKeptCaptureOutlivesTheReuseOfItsFiles) {
  std::string shown;
  std::string shownErr;
  int secondFd = -1;
  int firstFd = -1;
  {
    FileConsole terminal(false);
    ConsoleCapture capture;
    JobConsole first;
    JobConsole second;
    capture.start(first);
    firstFd = first.outFd();
    std::printf("first\n");
    std::fprintf(stderr, "first message\n");
    capture.stop();
    capture.keep(first);
    capture.start(second);
    secondFd = second.outFd();
    std::printf("second\n");
    capture.stop();
    capture.replay(second);
    capture.replay(first);
    shown = terminal.out();
    shownErr = terminal.err();
    capture.giveBack(second);
  }
  EXPECT_EQ(secondFd, firstFd);
  EXPECT_EQ(shown, "second\nfirst\n");
  EXPECT_EQ(shownErr, "first message\n");
}

}  // namespace
