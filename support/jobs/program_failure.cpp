// Why a program failed, in words, and whether it did, and running one that
// writes an output: kept apart from starting programs, so that a stand-in
// for the process helper can replace that alone.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/core/pathname.h"
#include "support/core/platform.h"
#include "support/jobs/process.h"

std::string whyProgramFailed(const std::string& program, const ProgramEnd& end) {
  switch (end.kind) {
    case ProgramEnd::NotStarted:
      if (end.number == ENOENT) {
        return program + (!hasDirectoryPart(program) ? " was not found on the search path" : " was not found");
      }
      return program + " could not be started: " + std::strerror(end.number);
    case ProgramEnd::Killed:
      return program + " was killed by signal " + std::to_string(end.number);
    case ProgramEnd::OutputCut:
      return program + " may have been cut short: " + end.where + " is full";
    case ProgramEnd::Exited:
      break;
  }
  return program + " ended with status " + std::to_string(end.number);
}

ProgramEnd judgedByOutput(const ProgramEnd& end, const std::string& output) {
  if (!end.succeeded() || output.empty()) return end;
  const std::string dir = directoryPart(output);
  // The file system has no block left for this process's user; where its
  // free space cannot be told, it is taken as not full.
  uint64_t free = 0;
  const bool full = platform::freeSpace(dir, free) && free == 0;
  return full ? ProgramEnd{ProgramEnd::OutputCut, 0, dir} : end;
}

ProgramEnd runProgramWriting(const std::vector<std::string>& args, const std::string& input,
                             const std::string& output, bool quiet) {
  if (!output.empty()) std::remove(output.c_str());
  const ProgramEnd end = quiet ? runQuietProgram(args, input) : runProgram(args, input);
  return judgedByOutput(end, output);
}
