// The one process helper: start a program with an argument vector, no shell.
#include "support/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

extern char** environ;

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

pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  if (args.empty()) {
    return -1;
  }
  std::vector<char*> argv = argumentVector(args);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  return pid;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file that execvp would run for `name`: the name itself when it holds a
// '/', else the first executable file of that name in the directories of
// PATH (an empty entry is the current directory). Empty when there is none.
std::string searchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return isExecutableFile(name) ? name : std::string();
  }
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/bin:/usr/bin";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = end == start ? "." : dirs.substr(start, end - start);
    const std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) {
      return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// searchPath, asked again only when the name or PATH changes: a run starts
// the same encoder for every sound, and a long PATH costs a file lookup per
// directory.
std::string findProgram(const std::string& name) {
  static std::string lastQuestion;
  static std::string lastAnswer;
  const char* path = std::getenv("PATH");
  std::string question = name + '\0' + (path ? path : "");
  if (question != lastQuestion) {
    lastAnswer = searchPath(name);
    lastQuestion = std::move(question);
  }
  return lastAnswer;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = spawn(args, nullptr);
  int status = -1;
  if (pid < 0 || !collectProgram(pid, true, status)) {
    return -1;
  }
  return status;
}

int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd, const std::string& staleOutput) {
  if (args.empty()) {
    return -1;
  }
  const std::string file = findProgram(args[0]);
  if (file.empty()) {
    return -1;
  }
  // A forked child, unlike the child of posix_spawn, does not hold its
  // parent until it has loaded the program. Between the fork and the exec
  // it only calls what is safe there.
  std::vector<char*> argv = argumentVector(args);
  const char* stale = staleOutput.empty() ? nullptr : staleOutput.c_str();
  const pid_t child = fork();
  if (child == 0) {
    if (stale) unlink(stale);
    if (dup2(outputFd, 1) >= 0 && dup2(errorFd, 2) >= 0) {
      execv(file.c_str(), argv.data());
    }
    _exit(127);
  }
  if (child > 0) {
    return child;
  }
  // fork can fail for want of memory to copy where posix_spawn, which
  // shares it, still starts the program.
  if (stale) unlink(stale);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return -1;
  }
  pid_t pid = -1;
  if (posix_spawn_file_actions_adddup2(&actions, outputFd, 1) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, errorFd, 2) == 0) {
    pid = spawn(args, &actions);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void awaitProgramEnd() {
  siginfo_t info{};
  while (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

bool collectProgram(int pid, bool block, int& status) {
  int raw = 0;
  pid_t got = 0;
  while ((got = waitpid(pid, &raw, block ? 0 : WNOHANG)) < 0) {
    if (errno != EINTR) {
      status = -1;
      return true;
    }
  }
  if (got == 0) {
    return false;
  }
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return true;
}
