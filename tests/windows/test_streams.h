// Small helpers of the Windows tests: a fresh folder to work in, a program
// run with what it wrote to its streams, files read whole, and an
// environment variable set for the scope of a test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/core/platform.h"

// What was written to `file` (a scratch file of the platform), which is closed.
inline std::string captured(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, got);
  std::fclose(file);
  return text;
}

// The bytes of the file at `path` (UTF-8), or "" when there is none.
inline std::string readFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A path's UTF-8 text (u8string's type differs between C++17 and C++20).
inline std::string utf8Of(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

struct Outcome {
  std::string out;
  std::string err;
  int status = 0;  // the exit status, or 1000 + the number of another end
};

// Runs `args` (args[0] found as platform::spawnProgram finds it) with its
// standard output and error caught, and waits for its end.
inline Outcome spawned(const std::vector<std::string>& args) {
  FILE* out = platform::scratchFile();
  FILE* err = platform::scratchFile();
  const int id = platform::spawnProgram(args, _fileno(out), _fileno(err));
  platform::ProgramEnd end{platform::ProgramEnd::NotStarted, errno};
  if (id >= 0) platform::waitForProgram(id, true, end);
  return {captured(out), captured(err), end.kind == platform::ProgramEnd::Exited ? end.number : 1000 + end.number};
}

// A fresh folder, the current one while the test runs; it is removed with
// what it holds.
class Folder {
 public:
  Folder() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = std::filesystem::temp_directory_path() /
            ("windows-test-" + name + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~Folder() {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) { SetEnvironmentVariableA(name, value.c_str()); }
  ~Environment() { SetEnvironmentVariableA(name_, nullptr); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
};
