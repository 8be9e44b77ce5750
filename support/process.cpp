// The one process helper: start a program with an argument vector, no shell.
#include "support/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "support/progress.h"

extern char** environ;

namespace {

// posix_spawn wants mutable strings; the vector lives as long as `args`.
std::vector<char*> argumentVector(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  // The argument vector has no length of its own: posix_spawnp reads it up to this null pointer.
  argv.push_back(nullptr);
  return argv;
}

pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  if (args.empty()) {
    return -1;
  }
  std::vector<char*> argv = argumentVector(args);
  pid_t pid = 0;
  // The result is an error number, not -1, so any nonzero value means that nothing was started.
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  return pid;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  std::fflush(stdout);
  std::fflush(stderr);
  clearProgressLine();  // the program writes to the console itself
  const pid_t pid = spawn(args, nullptr);
  int status = -1;
  // A blocking collect returns true even when waiting fails, with status already -1.
  if (pid < 0 || !collectProgram(pid, true, status)) {
    return -1;
  }
  return status;
}

int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd, const std::string& staleOutput) {
  if (!staleOutput.empty()) {
    std::remove(staleOutput.c_str());
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return -1;
  }
  pid_t pid = -1;
  // Both redirections take effect in the new process only, so the tool's own descriptors 1 and 2
  // stay as they are. If either cannot be recorded, pid remains -1 and no program starts.
  if (posix_spawn_file_actions_adddup2(&actions, outputFd, 1) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, errorFd, 2) == 0) {
    pid = spawn(args, &actions);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool collectProgram(int pid, bool block, int& status) {
  int raw = 0;
  pid_t got = 0;
  while ((got = waitpid(pid, &raw, block ? 0 : WNOHANG)) < 0) {
    if (errno != EINTR) {
      // Any other error, such as a process that is no child of this one, counts as ended, so that
      // a caller that polls does not wait forever.
      status = -1;
      return true;
    }
  }
  // Zero comes back only with WNOHANG, while the program still runs.
  if (got == 0) {
    return false;
  }
  // The exit status is meaningful only after a normal exit: exit(3) gives 3, while death by signal
  // 9 gives -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return true;
}
