// The Windows programs under the Windows platform layer: programs started
// with their arguments whole and their statuses, the lock, an output held
// open by another program, inputs that are no regular files, UTF-8 names,
// binary streams and Ctrl-Break. Each test runs the .exe programs in a
// folder of its own, with the stand-in encoder found through the search path.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/core/platform.h"
#include "support/jobs/process.h"
#include "test_streams.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
}

// Runs `args` (args[0] a program of the suite or a bare name) in the current
// folder, standard input from `input` when it is set.
Outcome run(std::vector<std::string> args, const char* input = nullptr) {
  if (args[0].find('.') == std::string::npos && args[0] != "lame") {
    args[0] = std::string(TOOLS_BIN_DIR) + "/" + args[0] + ".exe";
  }
  const HANDLE keptInput = GetStdHandle(STD_INPUT_HANDLE);
  FILE* in = nullptr;
  if (input) {
    writeFile("stdin.txt", input);
    in = std::fopen("stdin.txt", "rb");
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in))));
  }
  const Outcome result = spawned(args);
  SetStdHandle(STD_INPUT_HANDLE, keptInput);
  if (in) std::fclose(in);
  return result;
}

void samples(const std::string& tool) { ASSERT_EQ(run({DEMO_SAMPLES, tool, "."}).status, 0); }

// The command line is quoted by the rules the C runtime splits it by, so
// that every argument reaches the program as it was, found by its bare name.
TEST(WindowsPrograms, ArgumentsReachTheProgramWhole) {
  const Folder folder;
  const std::vector<std::string> args = {
      "plain",        "two words",     "tab\there",        "\"quoted\"",       "back\\slash",
      "trailing\\",   "end quote\\\"", "\\\\\"both\\\\\"", "",                  "spaced trailing\\ \\",
      "ünïcødé näme", "a\\\\\\\"b",    "-o",               "--output=x y.ogg", "%PATH%",
  };
  const Environment record("STANDIN_ARGS", utf8Of(folder.path()) + "\\args.txt");
  const Environment status("STANDIN_EXIT", "0");
  std::vector<std::string> command = {"lame"};
  command.insert(command.end(), args.begin(), args.end());
  ASSERT_EQ(run(command).status, 0);
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";
  EXPECT_EQ(readFile("args.txt"), expected);
}

// Exit statuses are the program's own, -1 included; a program that is not
// on the search path is reported as on POSIX.
TEST(WindowsPrograms, StatusesAndMissingPrograms) {
  const Folder folder;
  for (const int code : {0, 1, 3, 255, -1}) {
    const Environment status("STANDIN_EXIT", std::to_string(code));
    EXPECT_EQ(run({"lame"}).status, code);
  }
  EXPECT_EQ(platform::spawnProgram({"no-such-encoder"}, -1, -1), -1);
  const ProgramEnd missing{ProgramEnd::NotStarted, errno};
  EXPECT_EQ(whyProgramFailed("no-such-encoder", missing), "no-such-encoder was not found on the search path");
  const Environment status("STANDIN_EXIT", "1");
  EXPECT_EQ(whyProgramFailed("lame", ProgramEnd{ProgramEnd::Exited, 1}), "lame ended with status 1");
}

// clupack with the stand-in: one job and four give the same file, and a
// name outside ASCII works on the command line and on disk.
TEST(WindowsTools, ClupackEncodesUnderAnyName) {
  const Folder folder;
  samples("clupack");
  ASSERT_EQ(run({"clupack", "--flac", "--silent", "speech.clu"}).status, 0);
  const std::string one = readFile("speech.clf");
  EXPECT_FALSE(one.empty());
  std::filesystem::rename("speech.clf", "one.clf");
  const Outcome jobs = run({"clupack", "--flac", "--jobs", "4", "--silent", "speech.clu"});
  EXPECT_EQ(jobs.status, 0) << jobs.out << jobs.err;
  EXPECT_EQ(readFile("speech.clf"), one);
  std::filesystem::copy_file("speech.clu", std::filesystem::u8path("spéech-ü.clu"));
  const Outcome named = run({"clupack", "--flac", "--silent", "spéech-ü.clu"});
  EXPECT_EQ(named.status, 0) << named.out << named.err;
  EXPECT_EQ(readFile("spéech-ü.clf"), one);
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_EQ(utf8Of(entry.path().filename()).rfind("tempfile", 0), std::string::npos)
        << utf8Of(entry.path().filename());
  }
}

// A failing encoder ends the run with the lines of the Linux build and
// status -1.
TEST(WindowsTools, AFailingEncoderEndsTheRun) {
  const Folder folder;
  samples("clupack");
  const Environment status("STANDIN_EXIT", "1");
  const Outcome r = run({"clupack", "--mp3", "--silent", "speech.clu"});
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.out.find("Got error from encoder. (check your parameters)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("lame ended with status 1\n"), std::string::npos) << r.err;
}

// NUL, CON, a folder and a pipe are refused as a device, a directory and a
// pipe are on Linux.
TEST(WindowsTools, RefusesInputsThatAreNoRegularFiles) {
  const Folder folder;
  std::filesystem::create_directory("folder");
  for (const std::string input : {"NUL", "folder"}) {
    SCOPED_TRACE(input);
    const Outcome crunched = run({"uncrunch", input});
    EXPECT_EQ(crunched.status, 1);
    EXPECT_EQ(crunched.err, input + ": cannot read: not a regular file\n");
  }
  // CON without a console to read, and a pipe that nobody serves, do not
  // even open.
  for (const std::string input : {"CON", "\\\\.\\pipe\\no-such-pipe"}) {
    SCOPED_TRACE(input);
    const Outcome crunched = run({"uncrunch", input});
    EXPECT_EQ(crunched.status, 1);
    EXPECT_EQ(crunched.err.rfind(input + ": cannot ", 0), 0u) << crunched.err;
  }
  const Outcome cluster = run({"clupack", "--flac", "NUL"});
  EXPECT_EQ(cluster.status, 1);
  EXPECT_EQ(cluster.err, "ERROR: NUL is not a regular file!\n");
}

// A folder that another run has locked is refused at once.
TEST(WindowsTools, ALockedFolderRefusesASecondRun) {
  const Folder folder;
  samples("clupack");
  int handle = -1;
  ASSERT_EQ(platform::takeLock("tempfile.lock", handle), platform::LockResult::Taken);
  const Outcome r = run({"clupack", "--flac", "--silent", "speech.clu"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: another conversion is running in " + platform::resolvedPath(".") + "!\n");
  platform::releaseLock(handle, "tempfile.lock");
  EXPECT_FALSE(std::filesystem::exists("tempfile.lock"));
  EXPECT_EQ(run({"clupack", "--flac", "--silent", "speech.clu"}).status, 0);
}

// An output that another program holds open without sharing is not
// replaced: the run says so, with the reason a sharing violation gives
// (EACCES, as the C runtime maps it), and the earlier file stays as it was.
TEST(WindowsTools, AnOutputHeldOpenStaysAsItWas) {
  const Folder folder;
  samples("uncrunch");
  writeFile("tiles.pak.out", "earlier");
  const HANDLE held = CreateFileW(L"tiles.pak.out", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome r = run({"uncrunch", "tiles.pak"});
  CloseHandle(held);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tiles.pak.out: cannot write: Permission denied\n");
  EXPECT_EQ(readFile("tiles.pak.out"), "earlier");
  EXPECT_EQ(run({"uncrunch", "tiles.pak"}).status, 0);
  EXPECT_NE(readFile("tiles.pak.out"), "earlier");
}

// A file removed while it is still open gives its name up at once, as on
// POSIX: what is made under the name next is a new file, and the open one
// still reads as it was. (Windows keeps the name of a removed open file
// until it is closed; a scratch file made there again was the old one,
// written over while it was read.)
TEST(WindowsFiles, ARemovedOpenFileGivesUpItsName) {
  const Folder folder;
  writeFile("track.tmp", "raw bytes");
  platform::FileInfo opened;
  FILE* raw = platform::openInput("track.tmp", opened);
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(platform::removeFile("track.tmp"));
  EXPECT_FALSE(platform::fileInfo("track.tmp").exists());
  bool inPlace = true;
  FILE* remade = platform::openScratch("track.tmp", &opened, inPlace);
  ASSERT_NE(remade, nullptr);
  EXPECT_FALSE(inPlace);
  EXPECT_FALSE(platform::streamInfo(remade).sameFile(opened));
  std::fputs("decoded", remade);
  std::fclose(remade);
  char back[16] = {};
  EXPECT_EQ(std::fread(back, 1, sizeof back, raw), 9u);
  EXPECT_STREQ(back, "raw bytes");
  std::fclose(raw);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(utf8Of(entry.path().filename()));
  EXPECT_EQ(names, std::vector<std::string>{"track.tmp"});
  EXPECT_EQ(readFile("track.tmp"), "decoded");
  // A folder is no file to remove.
  std::filesystem::create_directory("folder");
  EXPECT_FALSE(platform::removeFile("folder"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

// reelpack decodes each sound track into a new file under the raw track's
// name while it reads the raw one. The run is watched: should any file it
// writes pass 64 MB (the 100 kB animation needs under 1 MB) it is ended,
// so that a runaway write cannot fill the disk.
TEST(WindowsTools, ReelpackDecodesItsTracksOnce) {
  const Folder folder;
  samples("reelpack");
  std::filesystem::create_directory("out");
  std::wstring line = std::filesystem::u8path(std::string(TOOLS_BIN_DIR) + "/reelpack.exe").wstring() +
                      L" intro.san anim out";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE log = CreateFileW(L"log.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = log;
  startup.hStdError = log;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
  constexpr uintmax_t kBound = 64u << 20;
  uintmax_t largest = 0;
  for (int waited = 0; WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT && waited < 60000; waited += 10) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("out", ignored)) {
      largest = std::max(largest, entry.file_size(ignored));
    }
    if (largest > kBound) break;
  }
  TerminateProcess(process.hProcess, 99);
  WaitForSingleObject(process.hProcess, 20000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(log);
  ASSERT_LE(largest, kBound) << "reelpack wrote a file beyond 64 MB";
  EXPECT_EQ(code, 0u) << readFile("log.txt");
  // 20 frames of a sound of 10 frames a second: 8820 bytes each, after the
  // 44 of the header; the decoded track fits in them.
  EXPECT_EQ(std::filesystem::file_size("out/intro.wav"), 44u + 20u * 8820u);
  EXPECT_EQ(readFile("out/intro.ogg"), "oggenc(" + readFile("out/intro.wav") + ")");
  const uintmax_t track = std::filesystem::file_size("out/intro_0000_001.tmp");
  EXPECT_GT(track, 0u);
  EXPECT_LE(track, 20u * 8820u);
}

// hashledger reads a list of CR LF lines and writes its bytes unchanged
// (no CR added to standard output).
TEST(WindowsTools, HashledgerStreamsAreBinary) {
  const Folder folder;
  const Outcome lf = run({"hashledger", "--php"}, "Section\n\tx\tDOS\ten\tabc\tgame\n");
  const Outcome crlf = run({"hashledger", "--php"}, "Section\r\n\tx\tDOS\ten\tabc\tgame\r\n");
  EXPECT_EQ(lf.status, 0);
  EXPECT_EQ(crlf.out, lf.out);
  EXPECT_EQ(lf.out.find('\r'), std::string::npos);
  EXPECT_NE(lf.out.find("addEntry(\"x\", \"DOS\", \"en\", \"abc\", \"game\")"), std::string::npos) << lf.out;
}

// Ctrl-Break (the console event a program can send to another's group)
// ends the run: its encoder ended, its temporaries and lock removed, status
// 128 + SIGBREAK.
TEST(WindowsTools, CtrlBreakEndsTheRunAndItsEncoder) {
  const Folder folder;
  samples("clupack");
  const Environment hold("STANDIN_HOLD", utf8Of(folder.path()) + "\\held");
  const std::wstring line = std::filesystem::u8path(std::string(TOOLS_BIN_DIR) + "/clupack.exe").wstring() +
                            L" --flac --silent speech.clu";
  std::wstring mutableLine = line;
  // The event goes to a process group of the caller's console: one is made
  // where the test has none (a run whose streams are pipes).
  if (!GetConsoleWindow()) AllocConsole();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                             nullptr, &startup, &process));
  for (int waited = 0; waited < 20000 && !std::filesystem::exists("held"); waited += 10) Sleep(10);
  ASSERT_TRUE(std::filesystem::exists("held"));
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)) {
    // No console takes the event (wine with its streams on pipes): the tool
    // ended from outside still takes its encoder along, through its job.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    Sleep(200);
    const std::string counted = readFile("held.alive");
    Sleep(300);
    EXPECT_EQ(readFile("held.alive"), counted) << "the encoder outlived the tool";
    GTEST_SKIP() << "this console sends no control events";
  }
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(code, 149u);
  Sleep(200);
  const std::string counted = readFile("held.alive");
  Sleep(300);
  EXPECT_EQ(readFile("held.alive"), counted) << "the encoder outlived the tool";
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = utf8Of(entry.path().filename());
    EXPECT_TRUE(name == "speech.clu" || name.rfind("held", 0) == 0) << name << " was left";
  }
}

}  // namespace
