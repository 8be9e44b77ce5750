// The files of a run: outputs written whole or not at all, temporary files
// written over in place, inputs refused unless regular and watched as they
// shrink, the directory lock, and what an interruption or a failure removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "faults.h"
#include "sandbox.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/platform.h"
#include "support/core/filecopy.h"
#include "support/core/hidden_names.h"
#include "support/core/input_file.h"
#include "support/core/interruption.h"
#include "support/core/written_file.h"
#include "support/jobs/process.h"

namespace {

using harness::Sandbox;

void put(WrittenFile& file, const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file.stream()); }

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// The earlier file stays until the new one is committed; one abandoned
// leaves it as it was. Neither leaves its temporary behind.
TEST(WrittenFile, AnOutputReplacesTheEarlierFileOnlyWhenWhole) {
  Sandbox box;
  box.write("out", "earlier");
  {
    WrittenFile abandoned = WrittenFile::output(box.path("out"));
    ASSERT_TRUE(abandoned.isOpen());
    put(abandoned, "half");
    EXPECT_EQ(box.read("out"), "earlier");
    EXPECT_EQ(faults::hiddenFiles(box).size(), 1u);
  }
  EXPECT_EQ(box.read("out"), "earlier");
  EXPECT_TRUE(faults::hiddenFiles(box).empty());

  WrittenFile whole = WrittenFile::output(box.path("out"));
  put(whole, "whole");
  EXPECT_TRUE(whole.commit());
  EXPECT_EQ(box.read("out"), "whole");
  EXPECT_TRUE(faults::hiddenFiles(box).empty());
}

// A new output has no name at all until it is committed where the system
// makes unnamed files, and neither way does one abandoned leave anything; a
// file that comes to stand under its name meanwhile is replaced, as an
// earlier one is.
TEST(WrittenFile, ANewOutputTakesItsNameOnlyWhenWhole) {
  Sandbox box;
  {
    WrittenFile abandoned = WrittenFile::output(box.path("new"));
    put(abandoned, "half");
    EXPECT_FALSE(box.exists("new"));
  }
  EXPECT_TRUE(box.fileNames().empty());

  FILE* probe = platform::createUnnamed(box.dir());
  if (!probe) GTEST_SKIP() << "no unnamed files here: " << std::strerror(errno);
  std::fclose(probe);
  WrittenFile racing = WrittenFile::output(box.path("new"));
  put(racing, "whole");
  EXPECT_TRUE(box.fileNames().empty()) << "not even a temporary stands there";
  box.write("new", "came meanwhile");
  EXPECT_TRUE(racing.commit());
  EXPECT_EQ(box.read("new"), "whole");
  EXPECT_TRUE(faults::hiddenFiles(box).empty());
}

// A new file gets the mode of the umask, a replaced one keeps its own, and
// through a link the file it leads to is replaced.
TEST(WrittenFile, TakesTheModeAndPlaceAPlainCreateWouldGive) {
  Sandbox box;
  const mode_t saved = umask(027);
  WrittenFile fresh = WrittenFile::output(box.path("fresh"));
  EXPECT_TRUE(fresh.commit());
  EXPECT_EQ(modeOf(box.path("fresh")), 0640u);
  umask(saved);

  box.write("private", "old");
  chmod(box.path("private").c_str(), 0600);
  WrittenFile replaced = WrittenFile::output(box.path("private"));
  EXPECT_TRUE(replaced.commit());
  EXPECT_EQ(modeOf(box.path("private")), 0600u);

  box.makeDir("elsewhere");
  box.write("elsewhere/target", "old");
  std::filesystem::create_symlink("elsewhere/target", box.path("link"));
  WrittenFile through = WrittenFile::output(box.path("link"));
  put(through, "new");
  EXPECT_TRUE(through.commit());
  EXPECT_TRUE(std::filesystem::is_symlink(box.path("link")));
  EXPECT_EQ(box.read("elsewhere/target"), "new");
}

// What stands under the name decides: a directory cannot be replaced, a
// pipe without a reader is not waited for, a device is written directly;
// a member refuses anything but a regular file, and the container itself.
TEST(WrittenFile, WhatStandsUnderTheName) {
  Sandbox box;
  box.makeDir("dir");
  ASSERT_EQ(mkfifo(box.path("pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", box.path("null"));
  box.write("container", "bytes");
  ASSERT_EQ(link(box.path("container").c_str(), box.path("same").c_str()), 0);
  const platform::FileInfo container = platform::fileInfo(box.path("container"));
  ASSERT_TRUE(container.exists());

  WrittenFile dir = WrittenFile::output(box.path("dir"));
  EXPECT_EQ(dir.status(), WrittenFile::CannotCreate);
  EXPECT_EQ(dir.error(), EISDIR);
  WrittenFile pipe = WrittenFile::output(box.path("pipe"));
  EXPECT_EQ(pipe.status(), WrittenFile::CannotCreate);
  EXPECT_EQ(pipe.error(), ENXIO);
  WrittenFile device = WrittenFile::output(box.path("null"));
  put(device, "gone");
  EXPECT_TRUE(device.commit());
  EXPECT_TRUE(std::filesystem::is_symlink(box.path("null")));

  EXPECT_EQ(WrittenFile::member(box.path("dir"), container).error(), EISDIR);
  EXPECT_EQ(WrittenFile::member(box.path("null"), container).status(), WrittenFile::NotRegular);
  EXPECT_EQ(WrittenFile::member(box.path("same"), container).status(), WrittenFile::IsInput);
  EXPECT_EQ(box.read("container"), "bytes");
}

// A temporary file written anew holds exactly what was written last,
// whether it was absent, longer or shorter before; a second link to it
// keeps the old bytes. Whatever stands under its name is replaced by a new
// file, not written through: a link (to a file, a device or nowhere) and a
// pipe; a directory cannot be replaced.
TEST(WrittenFile, ScratchFilesHoldExactlyTheNewBytes) {
  Sandbox box;
  const std::string name = box.path("tempfile.wav");
  const auto rewrite = [&name](const std::string& bytes) {
    WrittenFile f = WrittenFile::scratch(name);
    ASSERT_TRUE(f.isOpen());
    put(f, bytes);
    EXPECT_TRUE(f.commit());
  };
  for (const std::string& bytes : {std::string(9000, 'a'), std::string("short"), std::string(),
                                   std::string(20000, 'b'), std::string(4096, 'c')}) {
    rewrite(bytes);
    EXPECT_EQ(box.read("tempfile.wav"), bytes) << bytes.size();
  }
  ASSERT_EQ(link(name.c_str(), box.path("kept").c_str()), 0);
  rewrite("new");
  EXPECT_EQ(box.read("tempfile.wav"), "new");
  EXPECT_EQ(box.read("kept"), std::string(4096, 'c'));

  box.write("outside", "outside");
  const std::vector<std::function<void()>> standing = {
      [&] { std::filesystem::create_symlink(box.path("outside"), name); },
      [&] { std::filesystem::create_symlink("/dev/full", name); },
      [&] { std::filesystem::create_symlink("nowhere/at/all", name); },
      [&] { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); },
  };
  for (size_t k = 0; k < standing.size(); ++k) {
    std::filesystem::remove(name);
    standing[k]();
    rewrite("fresh");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) << k;
    EXPECT_EQ(box.read("tempfile.wav"), "fresh") << k;
    EXPECT_EQ(box.read("outside"), "outside") << k;
  }
  std::filesystem::remove(name);
  box.makeDir("tempfile.wav");
  const WrittenFile directory = WrittenFile::scratch(name);
  EXPECT_EQ(directory.status(), WrittenFile::CannotCreate);
}

TEST(InputFile, OpensOnlyRegularFilesAndNeverWaits) {
  Sandbox box;
  box.makeDir("dir");
  ASSERT_EQ(mkfifo(box.path("pipe").c_str(), 0644), 0);
  box.write("file", "12345");
  for (const char* name : {"dir", "pipe"}) {
    EXPECT_EQ(InputFile(box.path(name), nullptr, InputFile::Irregular::Report).status(), InputFile::NotRegular);
    EXPECT_EXIT(InputFile{box.path(name)}, testing::ExitedWithCode(1),
                "^ERROR: " + box.path(name) + " is not a regular file!\n$");
  }
  const InputFile missing(box.path("missing"));
  EXPECT_EQ(missing.status(), InputFile::CannotOpen);
  EXPECT_EQ(missing.error(), ENOENT);
  const FailureForm form = {"cannot open %s\n", nullptr, Stream::Err, 7};
  EXPECT_EXIT(InputFile(box.path("missing"), &form), testing::ExitedWithCode(7), "^cannot open .*missing\n.*missing: No such file or directory\n$");
  const InputFile file(box.path("file"));
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 5u);
}

// Reading past the end of a file that kept its size gives the end-of-file
// values as ever; a file that shrank since it was opened ends the run.
TEST(InputFile, AFileThatShrinksEndsTheRun) {
  Sandbox box;
  box.write("input", std::string(10000, 'x'));
  const InputFile whole(box.path("input"));
  fseeko(whole.stream(), 9999, SEEK_SET);
  EXPECT_EQ(readU8(whole.stream()), 'x');
  EXPECT_EQ(readU32LE(whole.stream()), 0xFFFFFFFFu);

  const auto readAfterTheCut = [&box] {
    const InputFile input(box.path("input"));
    readU8(input.stream());
    truncate(box.path("input").c_str(), 100);
    fseeko(input.stream(), 5000, SEEK_SET);
    readU8(input.stream());
    exitProgram(0);
  };
  EXPECT_EXIT(readAfterTheCut(), testing::ExitedWithCode(1),
              "^ERROR: failed check: " + box.path("input") + " keeps the 10000 bytes it had when it was opened!\n$");
}

// Ranges copied whole, small ones through a buffer and a large one in the
// kernel, a range past the end copied as far as the file goes, and a file
// that shrank before the copy ending the run. (The death test comes first:
// a file committed starts its write-back on a thread, which a forked child
// would lack.)
TEST(CopyRange, CopiesARangeAndNoticesAShrunkInput) {
  Sandbox box;
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  box.write("input", bytes);
  box.write("shrinking", bytes.substr(0, 100000));

  const auto copyAfterTheCut = [&box] {
    const InputFile cut(box.path("shrinking"));
    truncate(box.path("shrinking").c_str(), 10);
    WrittenFile to = WrittenFile::output(box.path("to"));
    copyRange(cut.stream(), 5000, 100, to.stream());
    exitProgram(0);
  };
  EXPECT_EXIT(copyAfterTheCut(), testing::ExitedWithCode(1),
              "^ERROR: failed check: " + box.path("shrinking") + " keeps the 100000 bytes it had when it was opened!\n$");

  const InputFile input(box.path("input"));
  WrittenFile out = WrittenFile::output(box.path("out"));
  EXPECT_EQ(copyRange(input.stream(), 1000, 50000, out.stream()), 50000u);
  EXPECT_EQ(copyRange(input.stream(), 7, (2 << 20) + 3, out.stream()), (2u << 20) + 3);
  EXPECT_EQ(copyRange(input.stream(), bytes.size() - 10, 100, out.stream()), 10u);
  put(out, "tail");
  EXPECT_TRUE(out.commit());
  EXPECT_EQ(box.read("out"), bytes.substr(1000, 50000) + bytes.substr(7, (2 << 20) + 3) +
                                 bytes.substr(bytes.size() - 10) + "tail");
}

TEST(DirectoryLock, OneRunPerDirectory) {
  Sandbox box;
  {
    const DirectoryLock lock(box.dir(), {});
    EXPECT_TRUE(box.exists("tempfile.lock"));
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(box.dir().c_str(), resolved), nullptr);
    EXPECT_EXIT(DirectoryLock(box.dir(), {}), testing::ExitedWithCode(1),
                "^ERROR: another conversion is running in " + std::string(resolved) + "!\n$");
  }
  EXPECT_FALSE(box.exists("tempfile.lock"));
  { const DirectoryLock again(box.dir(), {}); }
  EXPECT_FALSE(box.exists("tempfile.lock"));
  // Where no lock file can be made, the run goes on without one.
  { const DirectoryLock none(box.path("missing"), {}); }
}

// An output that a program writes itself: the earlier file is moved aside
// and goes once the new one is accepted; a run that ends before, or an
// object that goes unaccepted, puts it back and removes what was written.
TEST(ProgramOutput, KeepsTheEarlierFileUntilTheNewOneIsAccepted) {
  struct Case {
    const char* name;
    bool earlier;
    void (*end)(ProgramOutput&);
    std::vector<std::string> files;
    const char* output;  // what stands under the name at the end, or null
  };
  const Case cases[] = {
      {"accepted", true, [](ProgramOutput& o) { o.accept(); }, {"out"}, "new"},
      {"accepted, nothing before", false, [](ProgramOutput& o) { o.accept(); }, {"out"}, "new"},
      {"not accepted", true, [](ProgramOutput&) {}, {"out"}, "earlier"},
      {"not accepted, nothing before", false, [](ProgramOutput&) {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    Sandbox box;
    if (c.earlier) box.write("out", "earlier");
    {
      ProgramOutput output(box.path("out"));
      EXPECT_FALSE(box.exists("out")) << c.name;  // the program's own file to write
      box.write("out", "new");
      c.end(output);
    }
    EXPECT_EQ(box.fileNames(), c.files) << c.name;
    if (c.output) {
      EXPECT_EQ(box.read("out"), c.output) << c.name;
    }
  }
  Sandbox box;
  box.write("out", "earlier");
  const auto fail = [&box] {
    ProgramOutput output(box.path("out"));
    box.write("out", "half of it");
    exitProgram(1);
  };
  EXPECT_EXIT(fail(), testing::ExitedWithCode(1), "");
  EXPECT_EQ(box.fileNames(), std::vector<std::string>{"out"});
  EXPECT_EQ(box.read("out"), "earlier");
}

// What a run that no longer runs left beside a target goes before the
// target is written: its temporaries are removed and its earlier file kept
// aside comes back. Names of a running process, names made for another
// target (one that the target's name begins with, too) and names that only
// look alike stay.
TEST(HiddenNames, WhatEndedRunsLeftGoesBeforeTheTargetIsWritten) {
  Sandbox box;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string live = std::to_string(getpid());
  const std::vector<std::string> gone = {".x-1-" + dead + "-2.part", ".x-1-" + dead + "-7.part"};
  const std::vector<std::string> staying = {
      ".x-1-" + live + "-3.part",  // a running process's
      ".x-" + dead + "-2.part",    // made for "x"
      ".x-1-" + dead + ".part",    // no count
      ".x-1-" + dead + "-2.tmp",   // another suffix
      "x-1-" + dead + "-2.part",   // not hidden
  };
  for (const std::string& name : gone) box.write(name, "cut");
  for (const std::string& name : staying) box.write(name, "other");
  box.write(".x-1-" + dead + "-4.kept", "the earlier file");
  box.write("x-1", "what the ended run's program wrote");
  clearWhatEndedRunsLeft(box.path("x-1"));
  std::vector<std::string> expected = staying;
  expected.push_back("x-1");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(box.fileNames(), expected);
  EXPECT_EQ(box.read("x-1"), "the earlier file");
}

// A failure removes the temporary files, the incomplete outputs and the
// lock, as an interruption does; a successful end leaves the temporary
// files to the tool.
TEST(Interruption, AnEndRemovesTheTemporaryFilesOnlyAfterAFailure) {
  for (const int status : {1, 0}) {
    Sandbox box;
    for (const char* name : {"temporary", "incomplete", "lock"}) box.write(name, "x");
    const auto end = [&box, status] {
      keepForRemoval(box.path("temporary"), Leftover::Temporary);
      keepForRemoval(box.path("incomplete"), Leftover::Incomplete);
      keepForRemoval(box.path("lock"), Leftover::Lock);
      exitProgram(status);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(status), "");
    EXPECT_EQ(box.fileNames(), status ? std::vector<std::string>{} : std::vector<std::string>{"temporary"}) << status;
  }
}

// SIGTERM ends the programs the run started and waits for them, removes
// every kept file, puts back an earlier output, and exits with 128 + 15.
TEST(Interruption, EndsTheProgramsAndRemovesTheKeptFiles) {
  Sandbox box;
  for (const char* name : {"temporary", "incomplete", "lock"}) box.write(name, "x");
  box.write("output", "earlier");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    keepForRemoval(box.path("temporary"), Leftover::Temporary);
    keepForRemoval(box.path("incomplete"), Leftover::Incomplete);
    keepForRemoval(box.path("lock"), Leftover::Lock);
    const ProgramOutput output(box.path("output"));
    box.write("output", "half of it");
    const pid_t sleeper = startProgram({"sleep", "60"}, 1, 2);
    if (write(report[1], &sleeper, sizeof sleeper) != sizeof sleeper) _exit(2);
    for (;;) pause();
  }
  pid_t sleeper = -1;
  ASSERT_EQ(read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
  ASSERT_GT(sleeper, 0);
  kill(run, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(harness::processExists(sleeper));
  EXPECT_EQ(box.fileNames(), std::vector<std::string>{"output"});
  EXPECT_EQ(box.read("output"), "earlier");
  close(report[0]);
  close(report[1]);
}

}  // namespace
