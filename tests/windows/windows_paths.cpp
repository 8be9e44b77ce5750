// Paths as Windows users type them: '\' and '/' between names, drive
// letters (absolute "C:\x" and drive-relative "C:x"), ".\x" and "..\dir\x".
// The parts of a path, the files a tool writes beside its input and the
// lock of the folder it writes in, and the command lines that advdata and
// the tools' hints print, run by cmd.exe as a user would paste them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/core/pathname.h"
#include "support/core/platform.h"
#include "support/core/windows/text.h"
#include "support/jobs/process.h"
#include "test_streams.h"

namespace fs = std::filesystem;

namespace {

std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Every name under `folder`, sorted, with '/' between names.
std::vector<std::string> namesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a tool of the suite (by its name) in the current folder.
Outcome runTool(const std::string& tool, std::vector<std::string> args) {
  args.insert(args.begin(), withBackslashes(std::string(TOOLS_BIN_DIR) + "/" + tool + ".exe"));
  return spawned(args);
}

// Runs `line` in the current folder as cmd.exe runs a line typed into it
// (/s: what stands between the outer quotes is the line, as it is), with
// the tools of the suite on the search path.
int runInCmd(const std::string& line) {
  char kept[32768];
  const DWORD length = GetEnvironmentVariableA("PATH", kept, sizeof kept);
  const std::string path = withBackslashes(std::string(TOOLS_BIN_DIR)) + ";" + (length < sizeof kept ? kept : "");
  SetEnvironmentVariableA("PATH", path.c_str());
  std::wstring command = L"cmd.exe /d /s /c \"" + platform::wide(line) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA("PATH", length < sizeof kept ? kept : nullptr);
  if (!started) return 1000;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1001;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}

void samples(const std::string& tool, const std::string& folder) {
  fs::create_directories(folder);
  ASSERT_EQ(spawned({DEMO_SAMPLES, tool, folder}).status, 0);
}

// The name, the folder and a name beside it, by both separators and after
// a drive or a share.
TEST(WindowsPaths, PartsOfAPath) {
  struct Row {
    const char* path;
    const char* name;
    const char* directory;
    const char* beside;  // pathIn(directory, "n")
  };
  const Row rows[] = {
      {"x", "x", ".", "./n"},
      {".\\x", "x", ".", "./n"},
      {"..\\dir\\x", "x", "..\\dir", "..\\dir\\n"},
      {"../dir/x", "x", "../dir", "../dir/n"},
      {"a/b\\x", "x", "a/b", "a/b/n"},
      {"dir\\", "", "dir", "dir/n"},
      {"a\\b\\", "", "a\\b", "a\\b\\n"},
      {"\\x", "x", "\\", "\\n"},
      {"/x", "x", "/", "/n"},
      {"C:x", "x", "C:", "C:n"},
      {"C:..\\x", "x", "C:..", "C:../n"},
      {"C:\\x", "x", "C:\\", "C:\\n"},
      {"c:/dir/x", "x", "c:/dir", "c:/dir/n"},
      {"C:", "", "C:", "C:n"},
      {"\\\\server\\share\\x", "x", "\\\\server\\share\\", "\\\\server\\share\\n"},
      {"\\\\server\\share", "", "\\\\server\\share", "\\\\server\\share\\n"},
      {"\\\\?\\C:\\dir\\x", "x", "\\\\?\\C:\\dir", "\\\\?\\C:\\dir\\n"},
      {"\\\\?\\UNC\\server\\share\\x", "x", "\\\\?\\UNC\\server\\share\\", "\\\\?\\UNC\\server\\share\\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(namePart(row.path), row.name);
    EXPECT_EQ(directoryPart(row.path), row.directory);
    EXPECT_EQ(pathIn(row.directory, "n"), row.beside);
  }
  // A program given with a folder or a drive is not looked for on the search path.
  const ProgramEnd missing{ProgramEnd::NotStarted, ENOENT};
  EXPECT_EQ(whyProgramFailed("lame", missing), "lame was not found on the search path");
  for (const char* program : {"..\\bin\\lame", "C:lame", "C:\\bin\\lame.exe"}) {
    EXPECT_EQ(whyProgramFailed(program, missing), std::string(program) + " was not found");
  }
}

// uncrunch writes its output beside its input, voicebankpack its output
// under the input's name, whole (no hidden temporary left, nothing written
// elsewhere), however the input's path is spelled.
TEST(WindowsPaths, OutputsBesideTheInputUnderAnySpelling) {
  const Folder folder;
  samples("uncrunch", "data");
  samples("voicebankpack", "data");
  fs::create_directory("work");
  const std::string absolute = withBackslashes(folder.path().string()) + "\\data\\";
  const std::string drive = absolute.substr(0, 2);
  struct Row {
    const char* in;  // the folder the tool runs in
    std::string prefix;
  };
  const Row rows[] = {
      {"work", "..\\data\\"}, {"work", "../data/"}, {"work", "..\\data/"}, {"work", absolute},
      {"work", drive + "..\\data\\"}, {"data", ".\\"}, {"data", drive}, {"work", "\\" + absolute.substr(3)},
  };
  fs::current_path("data");
  ASSERT_EQ(runTool("uncrunch", {"tiles.pak"}).status, 0);
  ASSERT_EQ(runTool("voicebankpack", {"--flac", "--silent", "speech.voc"}).status, 0);
  const std::string tiles = readFile("tiles.pak.out");
  const std::string speech = readFile("speech.fla");
  fs::remove("tiles.pak.out");
  fs::remove("speech.fla");
  fs::current_path(folder.path());
  const std::vector<std::string> before = namesUnder(".");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.in) + ": " + row.prefix);
    fs::current_path(row.in);
    const Outcome crunched = runTool("uncrunch", {row.prefix + "tiles.pak"});
    EXPECT_EQ(crunched.status, 0) << crunched.err;
    const Outcome voices = runTool("voicebankpack", {"--flac", "--silent", row.prefix + "speech.voc"});
    EXPECT_EQ(voices.status, 0) << voices.err;
    fs::current_path(folder.path());
    EXPECT_TRUE(readFile("data/tiles.pak.out") == tiles) << "no output of uncrunch, or another";
    EXPECT_TRUE(readFile("data/speech.fla") == speech) << "no output of voicebankpack, or another";
    std::error_code ignored;
    fs::remove("data/tiles.pak.out", ignored);
    fs::remove("data/speech.fla", ignored);
    EXPECT_EQ(namesUnder("."), before);
  }
}

// reelpack locks the folder it writes in, however that is spelled: a lock
// taken there refuses the run, and once it goes the output lands there.
TEST(WindowsPaths, TheLockIsInTheOutputFolder) {
  const Folder folder;
  samples("reelpack", ".");
  fs::create_directory("out");
  const std::string drive = folder.path().string().substr(0, 2);
  struct Row {
    const char* in;
    std::string input;
    std::string output;
  };
  const Row rows[] = {
      {".", ".\\anim", ".\\out"},
      {".", "anim", "out\\"},
      {"out", "..\\anim", drive},
      {"out", drive + "..\\anim", drive + "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input + " " + row.output);
    int handle = -1;
    ASSERT_EQ(platform::takeLock("out/tempfile.lock", handle), platform::LockResult::Taken);
    fs::current_path(row.in);
    const Outcome refused = runTool("reelpack", {"intro.san", row.input, row.output});
    fs::current_path(folder.path());
    platform::releaseLock(handle, "out/tempfile.lock");
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("another conversion is running in "), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists("out/intro.san"));
    fs::current_path(row.in);
    const Outcome done = runTool("reelpack", {"intro.san", row.input, row.output});
    fs::current_path(folder.path());
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_TRUE(fs::exists("out/intro.san"));
    fs::remove_all("out");
    fs::create_directory("out");
  }
  EXPECT_EQ(namesUnder("."), (std::vector<std::string>{"anim", "anim/credits.flu", "anim/credits.san",
                                                       "anim/intro.san", "out"}));
}

// Each word reaches the program whole through cmd.exe and the C runtime,
// run in a folder whose name cmd.exe would otherwise take apart.
TEST(WindowsPaths, PrintedCommandsRunInCmd) {
  const Folder folder;
  const std::string sub = "sub dir & (50%)";
  fs::create_directory(fs::u8path(sub));
  const std::vector<std::string> words = {
      "plain",        "two words",     "a&b",         "a|b",          "<in>",    "(x)",     "^caret",
      "%PATH%",       "50% off",       "%",           "(50%)",        "%a&b%",   "\"quoted\"", "say \"a & b\"",
      "back\\slash",   "trailing\\",    "spaced end\\", "a\\\"b\\\" & c", "",        "x=y;z",   "ünï cødé",
  };
  const Environment record("STANDIN_ARGS", withBackslashes(folder.path().string()) + "\\args.txt");
  std::string line = platform::shellInFolder(sub) + "lame";
  for (const std::string& word : words) line += " " + platform::shellWord(word);
  line += " out.mp3";
  EXPECT_EQ(runInCmd(line), 0) << line;
  std::string expected;
  for (const std::string& word : words) expected += word + "\n";
  EXPECT_EQ(readFile("args.txt"), expected + "out.mp3\n") << line;
  EXPECT_TRUE(fs::exists(fs::u8path(sub + "/out.mp3"))) << line;
}

// advdata, given folders with '\' (relative, absolute), prints commands
// that cmd.exe runs in the files' folders, and runs the same itself.
TEST(WindowsPaths, AdvdataCommandsRunInCmd) {
  const Folder folder;
  samples("macunfold", "game\\Sam & Max 50%");
  samples("hashledger", "game\\Sam & Max 50%");
  samples("reelpack", "game\\reel");
  fs::create_directory("work");
  fs::current_path("work");
  const Outcome dry = runTool("advdata", {"convert", "--dry-run", "..\\game"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "cd /d \"..\\game\\Sam & Max 50\"^% && macunfold \"Sam & Max Demo Data\"\n"
            "cd /d \"..\\game\\Sam & Max 50\"^% && hashledger --c++ < digests.txt > digests.h\n"
            "cd /d \"..\\game\\reel\\anim\" && reelpack credits.san . packed\n"
            "cd /d \"..\\game\\reel\\anim\" && reelpack intro.san . packed\n");
  const Outcome scan = runTool("advdata", {"scan", "..\\game\\reel\\"});
  EXPECT_NE(scan.out.find("..\\game\\reel\\anim\\intro.san: an animation, for reelpack\n"
                          "    cd /d \"..\\game\\reel\\anim\" && reelpack intro.san . packed\n"),
            std::string::npos)
      << scan.out;
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = dry.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(dry.out.substr(start, end - start));
  }
  fs::create_directories("../game/reel/anim/packed");
  for (const std::string& line : lines) EXPECT_EQ(runInCmd(line), 0) << line;
  fs::current_path(folder.path());
  const std::vector<std::string> byCmd = namesUnder("game");
  EXPECT_TRUE(fs::exists("game/Sam & Max 50%/digests.h"));
  EXPECT_TRUE(fs::exists("game/reel/anim/packed/intro.san"));
  EXPECT_TRUE(fs::exists("game/reel/anim/packed/credits.flu"));

  // advdata itself, started by a path with '\' and given an absolute one,
  // runs the tools beside it in the same folders, with the same outputs.
  fs::remove_all("game");
  samples("macunfold", "game\\Sam & Max 50%");
  samples("hashledger", "game\\Sam & Max 50%");
  samples("reelpack", "game\\reel");
  fs::current_path("work");
  const Outcome converted = runTool("advdata", {"convert", withBackslashes(folder.path().string()) + "\\game"});
  EXPECT_EQ(converted.status, 0) << converted.out << converted.err;
  fs::current_path(folder.path());
  EXPECT_EQ(namesUnder("game"), byCmd);
  EXPECT_EQ(namesUnder("work"), std::vector<std::string>{});
}

}  // namespace
