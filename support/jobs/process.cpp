// The one process helper: start a program with an argument vector, no shell.
#include "support/jobs/process.h"

#include <cerrno>
#include <cstdio>

#include "support/core/platform.h"
#include "support/core/progress.h"

ProgramEnd runProgram(const std::vector<std::string>& args) {
  std::fflush(stdout);
  std::fflush(stderr);
  clearProgressLine();  // the program writes to the console itself
  const int pid = platform::spawnProgram(args, -1, -1);
  ProgramEnd end{ProgramEnd::NotStarted, errno};
  if (pid >= 0) {
    collectProgram(pid, true, end);
  }
  return end;
}

int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd, const std::string& staleOutput) {
  if (!staleOutput.empty()) {
    std::remove(staleOutput.c_str());
  }
  return platform::spawnProgram(args, outputFd, errorFd);
}

bool collectProgram(int pid, bool block, ProgramEnd& end) { return platform::waitForProgram(pid, block, end); }
