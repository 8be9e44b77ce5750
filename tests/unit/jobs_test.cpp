// The job runner: per-slot names, and jobs that write one file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox.h"
#include "support/jobs.h"

namespace {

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

// Two jobs, the first slow: they run at once unless the second writes the
// file that the first writes, in which case it starts after the first ended.
TEST(JobRunner, AJobWaitsForTheQueuedJobThatWritesItsFile) {
  struct Case {
    const char* secondOutput;
    std::string order;
  };
  const Case cases[] = {
      {"first.out", "first\nsecond\n"},
      {"second.out", "second\nfirst\n"},
  };
  for (const Case& c : cases) {
    harness::Sandbox box;
    const std::string log = box.path("log");
    std::string finished;
    {
      JobRunner jobs(2);
      jobs.begin();
      jobs.submit(Job{{"sh", "-c", "sleep 0.3; echo first >> " + log}, box.path("first.out"),
                      [&] { finished += "1"; }, nullptr});
      jobs.begin();
      jobs.submit(Job{{"sh", "-c", "echo second >> " + log}, box.path(c.secondOutput), [&] { finished += "2"; },
                      nullptr});
      jobs.finish();
    }
    EXPECT_EQ(box.read("log"), c.order) << c.secondOutput;
    EXPECT_EQ(finished, "12") << c.secondOutput;
  }
}

}  // namespace
