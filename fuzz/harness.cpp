// The in-process run of a tool's code: exits turned into exceptions, the
// scratch directory, and the check that no descriptor outlives a run.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/core/diagnostics.h"
#include "support/core/disk_flush.h"

namespace fuzzing {
namespace {

struct ToolExit {
  int status;
};

[[noreturn]] void throwExit(int status) { throw ToolExit{status}; }

// Taken before any fuzzer or driver closes or redirects descriptor 2.
const int savedStderr = fcntl(2, F_DUPFD_CLOEXEC, 3);

void report(const char* text) {
  const int fd = savedStderr >= 0 ? savedStderr : 2;
  const ssize_t ignored = write(fd, text, std::strlen(text));
  (void)ignored;
}

constexpr const char* kScratchPrefix = "tool-fuzz-";
std::filesystem::path scratch;
// The directory the process started in, where the fuzzer keeps its corpus
// under relative paths; every run returns to it.
int homeDirectory = -1;

void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

// A run that times out ends its process without clean-up, so each process
// names its directory after itself and removes those of processes gone.
void removeAbandoned(const std::string& base) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::strlen(kScratchPrefix), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
}

// Made once, under /dev/shm where it exists so that the files of each run
// stay in memory, and entered for each run.
void enterScratch() {
  if (!scratch.empty()) {
    if (chdir(scratch.c_str()) != 0) harnessFailure("cannot enter the scratch directory");
    return;
  }
  std::string base = "/dev/shm";
  if (access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  removeAbandoned(base);
  scratch = base + "/" + kScratchPrefix + std::to_string(getpid());
  std::error_code error;
  std::filesystem::remove_all(scratch, error);
  if (!std::filesystem::create_directory(scratch, error)) harnessFailure("cannot make the scratch directory");
  homeDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (homeDirectory < 0) harnessFailure("cannot keep the starting directory");
  if (chdir(scratch.c_str()) != 0) harnessFailure("cannot enter the scratch directory");
  setExitHandler(throwExit);
  std::atexit(removeScratch);
}

void emptyScratch() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
  if (error) harnessFailure("cannot empty the scratch directory");
}

int openDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (readdir(dir)) ++count;
  closedir(dir);
  return count;
}

}  // namespace

void harnessFailure(const char* message) {
  report("fuzz harness: ");
  report(message);
  report("\n");
  std::abort();
}

int runGuarded(void (*body)(void* context), void* context) {
  enterScratch();
  const int descriptors = openDescriptors();
  int status = kReturned;
  try {
    body(context);
  } catch (const ToolExit& exit) {
    status = exit.status;
  }
  std::fflush(stdout);
  letGoOfFlushAhead();  // the write-back thread's copies of the outputs' descriptors
  if (openDescriptors() != descriptors) harnessFailure("the run left a file descriptor open");
  // A run must not have left the scratch directory for another.
  std::error_code error;
  if (std::filesystem::current_path(error) != scratch) harnessFailure("the run changed the working directory");
  emptyScratch();
  if (fchdir(homeDirectory) != 0) harnessFailure("cannot return to the starting directory");
  return status;
}

void callMain(ToolMain toolMain, const std::vector<std::string>& args) {
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  toolMain(static_cast<int>(strings.size()), argv.data());
}

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) harnessFailure("cannot write an input file");
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) harnessFailure("cannot write an input file");
}

void writeFile(const std::string& name, const std::string& bytes) {
  writeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void makeDirectory(const std::string& name) {
  std::error_code error;
  std::filesystem::create_directory(name, error);
  if (error) harnessFailure("cannot make a directory");
}

}  // namespace fuzzing
