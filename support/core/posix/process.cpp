// Programs on POSIX systems: started with posix_spawnp, waited for with waitid.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>
#ifdef __linux__
#include <sched.h>
#endif
#include <unistd.h>

#include <algorithm>

#include "support/core/platform.h"
#include "support/core/posix/programs.h"

extern char** environ;

namespace platform {

namespace {

// posix_spawn wants mutable strings; the vector lives as long as `args`.
std::vector<char*> argumentVector(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// The program gets the signal mask the tool began with, not the one of a
// thread that blocks the interruptions, and the default action of the
// signals that the tool ignores only for itself.
pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  if (args.empty()) {
    errno = EINVAL;
    return -1;
  }
  std::vector<char*> argv = argumentVector(args);
  ProgramStart start;
  if (!start.allowed()) {
    errno = EAGAIN;  // the run is being interrupted, or no more programs can be tracked
    return -1;
  }
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    return -1;
  }
  posix_spawnattr_setsigmask(&attributes, &start.programMask());
  posix_spawnattr_setsigdefault(&attributes, &start.programDefaults());
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    errno = error;
    return -1;
  }
  start.started(pid);
  return pid;
}

}  // namespace

int spawnProgram(const std::vector<std::string>& args, int outputFd, int errorFd, int inputFd) {
  if (outputFd < 0 && errorFd < 0 && inputFd < 0) return spawn(args, nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return -1;
  }
  pid_t pid = -1;
  if ((inputFd < 0 || posix_spawn_file_actions_adddup2(&actions, inputFd, 0) == 0) &&
      (outputFd < 0 || posix_spawn_file_actions_adddup2(&actions, outputFd, 1) == 0) &&
      (errorFd < 0 || posix_spawn_file_actions_adddup2(&actions, errorFd, 2) == 0)) {
    pid = spawn(args, &actions);
  }
  const int error = errno;
  posix_spawn_file_actions_destroy(&actions);
  errno = error;
  return pid;
}

// The program is waited for without being collected, then no longer
// tracked, and only then collected: so the handler never ends a process id
// that has gone to another process.
bool waitForProgram(int pid, bool block, ProgramEnd& end) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) != 0) {
    if (errno != EINTR) {
      untrackProgram(pid);
      end = ProgramEnd{ProgramEnd::Exited, -1};
      return true;
    }
  }
  if (info.si_pid == 0) {
    return false;  // still running
  }
  untrackProgram(pid);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (info.si_code == CLD_EXITED) {
    end = ProgramEnd{ProgramEnd::Exited, info.si_status};
  } else {
    end = ProgramEnd{ProgramEnd::Killed, info.si_status};
  }
  return true;
}

int processorCount() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return CPU_COUNT(&set);
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, 1 << 16)) : 1;
}

}  // namespace platform
