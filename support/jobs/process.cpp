// The one process helper: start a program with an argument vector, no shell.
#include "support/jobs/process.h"

#include <cerrno>
#include <cstdio>

#include "support/core/filecopy.h"
#include "support/core/platform.h"
#include "support/core/progress.h"

namespace {

// Starts the program with the file `input`, when one is named, as its
// standard input; the tool does not keep the file open.
int spawnReading(const std::string& input, const std::vector<std::string>& args, int outputFd, int errorFd) {
  if (input.empty()) return platform::spawnProgram(args, outputFd, errorFd);
  platform::FileInfo info;
  FILE* stream = platform::openInput(input, info);
  if (!stream) {
    if (info.exists()) errno = EINVAL;  // no regular file
    return -1;
  }
  const int pid = platform::spawnProgram(args, outputFd, errorFd, fileno(stream));
  const int error = errno;
  std::fclose(stream);
  errno = error;
  return pid;
}

// Starts the program as spawnReading does and waits for its end.
ProgramEnd runToEnd(const std::string& input, const std::vector<std::string>& args, int outputFd, int errorFd) {
  const int pid = spawnReading(input, args, outputFd, errorFd);
  ProgramEnd end{ProgramEnd::NotStarted, errno};
  if (pid >= 0) {
    collectProgram(pid, true, end);
  }
  return end;
}

}  // namespace

ProgramEnd runProgram(const std::vector<std::string>& args, const std::string& input) {
  std::fflush(stdout);
  std::fflush(stderr);
  clearProgressLine();  // the program writes to the console itself
  const ProgramEnd end = runToEnd(input, args, -1, -1);
  redrawProgressLine();
  return end;
}

ProgramEnd runQuietProgram(const std::vector<std::string>& args, const std::string& input) {
  if (!progressLineKept()) return runProgram(args, input);
  std::fflush(stdout);
  std::fflush(stderr);
  // One file for both streams when they reach one place, as on a terminal.
  FILE* out = platform::scratchFile();
  FILE* err = out && platform::sameOpenFile(1, 2) ? out : platform::scratchFile();
  if (!out || !err) {
    if (out) std::fclose(out);
    if (err && err != out) std::fclose(err);
    return runProgram(args, input);
  }
  const ProgramEnd end = runToEnd(input, args, fileno(out), fileno(err));
  const auto show = [](FILE* capture, FILE* console) {
    std::rewind(capture);
    copyToEnd(capture, console);
    std::fflush(console);
    std::fclose(capture);
  };
  const bool merged = err == out;
  show(out, stdout);
  if (!merged) show(err, stderr);
  return end;
}

int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd, const std::string& staleOutput,
                 const std::string& input) {
  if (!staleOutput.empty()) {
    std::remove(staleOutput.c_str());
  }
  return spawnReading(input, args, outputFd, errorFd);
}

bool collectProgram(int pid, bool block, ProgramEnd& end) { return platform::waitForProgram(pid, block, end); }
