// The job runner: per-slot names, jobs that write one file, later jobs that
// run while an older one takes long, and programs started without waiting,
// found on the search path, with their stale output removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox.h"
#include "support/core/diagnostics.h"
#include "support/jobs/job_runner.h"
#include "support/jobs/process.h"

namespace {

// A shell step that waits until `marker` exists, checking every 10 ms, at
// most `tries` times: a job that must still run when another ends waits for
// that one's marker rather than for a guessed time.
std::string waitFor(const std::string& marker, int tries) {
  return "i=0; while [ ! -e " + marker + " ] && [ $i -lt " + std::to_string(tries) +
         " ]; do sleep 0.01; i=$((i+1)); done; ";
}

// A step that appends a line to the file `log`: the jobs' steps run on the
// tool's thread of a run that the test forks.
std::function<void(const std::string&)> noteIn(const std::string& log) {
  return [log](const std::string& line) {
    FILE* f = std::fopen(log.c_str(), "a");
    std::fputs(line.c_str(), f);
    std::fclose(f);
  };
}

TEST(SlotNames, KeepTheExtensionLast) {
  struct Case {
    std::string fixed;
    int slot;
    std::string name;
  };
  const Case cases[] = {
      {"tempfile.wav", 0, "tempfile.wav"},
      {"tempfile.wav", 3, "tempfile-3.wav"},
      {"tempfile.mp3", 12, "tempfile-12.mp3"},
      {"simon2.raw", 1, "simon2-1.raw"},
      {"plain", 2, "plain-2"},
      {"dir.d/plain", 2, "dir.d/plain-2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slotName(c.fixed, c.slot), c.name) << c.fixed << " " << c.slot;
  }
  EXPECT_EQ(extraSlotNames({"a.wav", "a.mp3"}, 3),
            (std::vector<std::string>{"a-1.wav", "a-1.mp3", "a-2.wav", "a-2.mp3"}));
  EXPECT_TRUE(extraSlotNames({"a.wav"}, 1).empty());
}

// Two jobs: they run at once unless the second writes the file that the
// first writes, in which case it starts after the first ended. Run at once,
// the first waits for the second's marker, so that it ends second; run one
// after the other, the second finds the first's marker.
TEST(JobRunner, AJobWaitsForTheQueuedJobThatWritesItsFile) {
  struct Case {
    const char* secondOutput;
    bool atOnce;
    std::string order;
  };
  const Case cases[] = {
      {"first.out", false, "first\nsecond after first\n"},
      {"second.out", true, "second beside first\nfirst\n"},
  };
  for (const Case& c : cases) {
    harness::Sandbox box;
    const std::string log = box.path("log");
    const std::string firstEnded = box.path("first-ended");
    const std::string secondRan = box.path("second-ran");
    std::string finished;
    {
      JobRunner jobs(2);
      jobs.begin();
      jobs.submit(Job{{"sh", "-c", (c.atOnce ? waitFor(secondRan, 6000) : "") + "echo first >> " + log + "; touch " +
                                       firstEnded},
                      box.path("first.out"), [&] { finished += "1"; }, nullptr});
      jobs.begin();
      jobs.submit(Job{{"sh", "-c", "if [ -e " + firstEnded + " ]; then echo second after first; else echo second beside "
                                   "first; fi >> " + log + "; touch " + secondRan},
                      box.path(c.secondOutput), [&] { finished += "2"; }, nullptr});
      jobs.finish();
    }
    EXPECT_EQ(box.read("log"), c.order) << c.secondOutput;
    EXPECT_EQ(finished, "12") << c.secondOutput;
  }
}

// Six jobs on two programs, the first waiting for the fourth's end: the
// next three run and end while it runs, the fifth waits for the first's
// slot; never more than two programs at once, and the jobs finish in their
// order. (A runner that ran the first alone would keep it waiting 10 s.)
TEST(JobRunner, RunsLaterJobsWhileTheOldestTakesLong) {
  harness::Sandbox box;
  std::string finished;
  {
    JobRunner jobs(2);
    EXPECT_EQ(jobs.slots(), 4);
    for (int k = 0; k < 6; ++k) {
      const std::string mark = box.path("running-" + std::to_string(k));
      const std::string script = "touch " + mark + "; ls " + box.path("") + " | grep -c running- >> " +
                                 box.path("counts") + "; " + (k == 0 ? waitFor(box.path("ended-3"), 1000) : "") +
                                 "echo " + std::to_string(k) + " >> " + box.path("ended") + "; rm " + mark +
                                 (k == 3 ? "; touch " + box.path("ended-3") : "");
      jobs.begin();
      jobs.submit(Job{{"sh", "-c", script}, "", [&finished, k] { finished += std::to_string(k); }, nullptr});
    }
    jobs.finish();
  }
  EXPECT_EQ(finished, "012345");
  const std::string ended = box.read("ended");  // 4 and 5 run at once after 0
  EXPECT_EQ(ended.substr(0, 8), "1\n2\n3\n0\n") << ended;
  EXPECT_EQ(ended.size(), 12u) << ended;
  const std::string counts = box.read("counts");
  EXPECT_EQ(counts.find_first_not_of("12\n"), std::string::npos) << counts;
}

// The run ends while the fourth job is prepared: the three before it are
// run, the third after a worker came free (the first waits for the third's
// end), and finished in order first; then the step left for the fourth
// runs, those of the submitted jobs not.
TEST(JobRunner, AnEndWhileAJobIsPreparedFinishesTheJobsBeforeIt) {
  harness::Sandbox box;
  const std::string log = box.path("log");
  const auto note = noteIn(log);
  EXPECT_EXIT(
      {
        JobRunner jobs(2);
        for (int k = 0; k < 3; ++k) {
          const std::string script = (k == 0 ? waitFor(box.path("ran-2"), 1000) : "") + "echo ran " +
                                     std::to_string(k) + " >> " + log + (k == 2 ? "; touch " + box.path("ran-2") : "");
          jobs.begin();
          jobs.whenEndedInPreparation([note, k] { note("dropped " + std::to_string(k) + "\n"); });
          jobs.submit(Job{{"sh", "-c", script}, "", [note, k] { note("done " + std::to_string(k) + "\n"); },
                          nullptr});
        }
        jobs.begin();
        jobs.whenEndedInPreparation([note] { note("prepared 3\n"); });
        exitProgram(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(box.read("log"), "ran 1\nran 2\nran 0\ndone 0\ndone 1\ndone 2\nprepared 3\n");
}

// On a terminal, which shows both streams, each job's lines and messages
// keep the order in which the tool printed them, as in a run of one: the
// tool's standard output is not held back behind a message on standard
// error in a job's capture.
TEST(JobRunner, OnATerminalLinesAndMessagesKeepTheirOrder) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  EXPECT_EXIT(
      {
        dup2(terminal, 1);
        dup2(terminal, 2);
        JobRunner jobs(2);
        for (int k = 0; k < 3; ++k) {
          jobs.begin();
          std::printf("line %d\n", k);
          std::fprintf(stderr, "message %d\n", k);
          jobs.submit(Job{{}, "", nullptr, nullptr});
        }
        jobs.begin();
        std::printf("line 3\n");
        fatalError("stop");
      },
      testing::ExitedWithCode(1), "");
  std::string shown;
  char buffer[256];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 100) > 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<size_t>(got));
  }
  close(terminal);
  close(master);
  EXPECT_EQ(shown, "line 0\r\nmessage 0\r\nline 1\r\nmessage 1\r\nline 2\r\nmessage 2\r\nline 3\r\nERROR: stop!\r\n");
}

// Jobs without a program keep what was printed for them in memory and give
// their capture files to the next job: 32 slots run where two files a slot
// would not fit the limit of open files, and the lines keep their order.
TEST(JobRunner, JobsWithoutAProgramHoldNoCaptureFiles) {
  std::string expected;
  for (int k = 0; k < 40; ++k) expected += "line " + std::to_string(k) + "\n";
  const auto run = [] {
    int open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    const rlimit limit{static_cast<rlim_t>(open + 16), static_cast<rlim_t>(open + 16)};
    setrlimit(RLIMIT_NOFILE, &limit);
    JobRunner jobs(16);
    for (int k = 0; k < 40; ++k) {
      jobs.begin();
      std::fprintf(stderr, "line %d\n", k);
      Job job;
      job.work = [] { return std::string(); };
      jobs.submit(std::move(job));
    }
    jobs.finish();
    exitProgram(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "^" + expected + "$");
}

// A job's own work runs on a worker after its program, or alone; when it
// fails, the jobs before it are finished, the failed one is rejected with
// its reason, and the run ends with status 1. A run of one behaves the
// same.
TEST(JobRunner, WorkThatFailsRejectsItsJobInTurn) {
  for (const int programs : {1, 3}) {
    harness::Sandbox box;
    const std::string log = box.path("log");
    const auto note = noteIn(log);
    const auto run = [&] {
      JobRunner jobs(programs);
      for (int k = 0; k < 6; ++k) {
        Job job;
        if (k % 2 == 0) job.program = {"sh", "-c", "echo ran " + std::to_string(k) + " >> " + log};
        job.work = [k] { return k == 3 ? std::string("odd") : std::string(); };
        job.done = [note, k] { note("done " + std::to_string(k) + "\n"); };
        job.rejected = [note, k](const std::string& reason) {
          note("rejected " + std::to_string(k) + ": " + reason + "\n");
        };
        jobs.begin();
        jobs.submit(std::move(job));
      }
      jobs.finish();
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
    // Programs started beside the failed job may have run; only the jobs
    // before it are finished.
    std::string finished;
    std::istringstream logged(box.read("log"));
    for (std::string line; std::getline(logged, line);) {
      if (line.rfind("ran ", 0) != 0) finished += line + "\n";
    }
    EXPECT_EQ(finished, "done 0\ndone 1\ndone 2\nrejected 3: odd\n") << programs;
  }
}

// A started program writes to the descriptors it is given and is collected
// later; one that is not found or cannot be run gives -1 and errno says why.
TEST(StartProgram, SendsItsOutputWhereToldAndIsCollectedLater) {
  harness::Sandbox box;
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const std::string go = box.path("go");
  const int pid = startProgram({"sh", "-c", waitFor(go, 6000) + "echo out; echo err >&2; exit 3"}, fileno(out),
                               fileno(err));
  ASSERT_GT(pid, 0);
  ProgramEnd end;
  EXPECT_FALSE(collectProgram(pid, false, end));  // still waiting for the marker
  box.write("go", "");
  EXPECT_TRUE(collectProgram(pid, true, end));
  EXPECT_EQ(end.kind, ProgramEnd::Exited);
  EXPECT_EQ(end.number, 3);
  const auto contents = [](FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::getc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  };
  EXPECT_EQ(contents(out), "out\n");
  EXPECT_EQ(contents(err), "err\n");
  EXPECT_EQ(startProgram({"/nonexistent-directory/lame"}, 1, 2), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(startProgram({}, 1, 2), -1);
  box.write("not-a-program", "\x01\x02\x03\x04");
  chmod(box.path("not-a-program").c_str(), 0755);
  EXPECT_EQ(startProgram({box.path("not-a-program")}, 1, 2), -1);
  EXPECT_EQ(errno, ENOEXEC);
}

// The program is looked up on the search path as it stands at each start,
// and the stale output is gone before the program runs.
TEST(StartProgram, FollowsThePathAndRemovesTheStaleOutput) {
  harness::Sandbox box;
  const std::string report = box.path("report");
  for (const char* dir : {"a", "b"}) {
    std::filesystem::create_directory(box.path(dir));
    box.write(std::string(dir) + "/encoder",
              "#!/bin/sh\n{ echo " + std::string(dir) + "; if test -e " + box.path("stale") +
                  "; then echo stale kept; fi; } >> " + report + "\n");
    chmod(box.path(std::string(dir) + "/encoder").c_str(), 0755);
  }
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  for (const char* dir : {"a", "b", "a"}) {
    box.write("stale", "from an earlier run");
    setenv("PATH", (box.path(dir) + ":" + path).c_str(), 1);
    const int pid = startProgram({"encoder"}, 1, 2, box.path("stale"));
    ProgramEnd end{ProgramEnd::NotStarted, 0};
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(collectProgram(pid, true, end));
    EXPECT_TRUE(end.succeeded());
  }
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(box.read("report"), "a\nb\na\n");
}

// The named input is the program's standard input, from its first byte,
// with runProgram and with startProgram; the tool keeps no descriptor of it.
TEST(StartProgram, ReadsTheNamedInputOnStandardInput) {
  harness::Sandbox box;
  box.write("in", std::string("\xff\xfb\x90\x64 sound", 10));
  const auto descriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
  const auto before = descriptors();
  const std::string copy = "cat > " + box.path("copy");
  ASSERT_TRUE(runProgram({"sh", "-c", copy}, box.path("in")).succeeded());
  EXPECT_EQ(box.read("copy"), box.read("in"));
  std::filesystem::remove(box.path("copy"));
  const int pid = startProgram({"sh", "-c", copy}, 1, 2, "", box.path("in"));
  ASSERT_GT(pid, 0);
  ProgramEnd end;
  ASSERT_TRUE(collectProgram(pid, true, end));
  EXPECT_TRUE(end.succeeded());
  EXPECT_EQ(box.read("copy"), box.read("in"));
  EXPECT_EQ(descriptors(), before);
  EXPECT_EQ(startProgram({"true"}, 1, 2, "", box.path("missing")), -1);
  EXPECT_EQ(errno, ENOENT);
}

// The tool ignores SIGXFSZ for itself (a file-size limit fails its writes
// instead); a program it starts meets the limit as it would without the
// tool, and is ended by the signal.
TEST(StartProgram, AProgramMeetsAFileSizeLimitAsWithoutTheTool) {
  harness::Sandbox box;
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(quiet, 0);
  const int pid = startProgram(
      {"sh", "-c", "ulimit -f 1 && exec head -c 65536 /dev/zero > " + box.path("big")}, quiet, quiet);
  close(quiet);
  ASSERT_GT(pid, 0);
  ProgramEnd end;
  ASSERT_TRUE(collectProgram(pid, true, end));
  EXPECT_EQ(end.kind, ProgramEnd::Killed) << end.number;
  EXPECT_EQ(end.number, SIGXFSZ);
}

}  // namespace
