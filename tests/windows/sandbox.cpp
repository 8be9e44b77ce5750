// The black-box harness on Windows: a tool run in a fresh folder through
// the platform layer's program start, with the fake encoders first on the
// search path. What only the POSIX harness gives (pseudo-terminals,
// signals, other users, /dev/full, limits, links, the real encoders) is
// not here: cases that need it are skipped, and calls that would need it
// throw NeedsPosixHarness, which leaves the row of a table out.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <stdexcept>

#include "faults.h"
#include "sandbox.h"
#include "sandbox_io.h"
#include "small_filesystem.h"
#include "support/core/platform.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace harness {

namespace {

[[noreturn]] void linuxOnly(const char* what) {
  throw NeedsPosixHarness(std::string(what) + " needs the POSIX harness (Linux only)");
}

// Sets the variables for one run and puts back what stood before.
class RunEnvironment {
 public:
  explicit RunEnvironment(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
      char before[32768];
      const DWORD length = GetEnvironmentVariableA(name.c_str(), before, sizeof before);
      kept_.emplace_back(name, length > 0 && length < sizeof before ? std::optional<std::string>(before) : std::nullopt);
      SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
  }
  ~RunEnvironment() {
    for (const auto& [name, value] : kept_) SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace

const bool kPosixHarness = false;

std::string toolPath(const std::string& name) { return std::string(TOOLS_BIN_DIR) + "/" + name + ".exe"; }

Sandbox::Sandbox() {
  static std::atomic<unsigned> count{0};
  root_ = (fs::temp_directory_path() /
           ("tooltest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count)))
              .generic_string();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
  work_ = root_ + "/work";
  control_ = root_ + "/control";
  fs::create_directories(work_);
  fs::create_directories(control_);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);
  fs::remove_all(root_, ignored);
}

void Sandbox::makeFullDevice(const std::string&) const { linuxOnly("a file on which every write fails"); }

void Sandbox::makeFifo(const std::string&) const { linuxOnly("a named pipe in the file system"); }

// Windows has symbolic links for the privileged, wine has none.
void Sandbox::makeLink(const std::string&, const std::string&) const { linuxOnly("a symbolic link"); }

bool Sandbox::withoutPrivileges() { return false; }

RunResult Sandbox::run(const std::string& tool, const std::vector<std::string>& args,
                       const std::string& input) const {
  return runProgramAt(toolPath(tool), args, input, true);
}

RunResult Sandbox::runWithRealEncoders(const std::string&, const std::vector<std::string>&) const {
  linuxOnly("the real encoders");
}

RunResult Sandbox::runWithCorruptingEncoders(const std::string&, const std::vector<std::string>&) const {
  linuxOnly("the corrupting encoders");
}

RunResult Sandbox::runProgramAt(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, bool fakeEncoders) const {
  return runWithEncodersIn(fakeEncoders ? FAKE_ENCODER_DIR : "", program, args, input);
}

// The program sees itself started by its bare name, as from the search
// path: its folder comes first on the search path of the run, then the
// fake encoders' where the run has them (a PATH of the sandbox's own
// replaces those and the rest); the run's current folder is the sandbox's.
RunResult Sandbox::runWithEncodersIn(const std::string& encoderDir, const std::string& program,
                                     const std::vector<std::string>& args, const std::string& input) const {
  if (terminal_ || probe_) linuxOnly("a run on a pseudo-terminal");
  if (brokenPipe_) linuxOnly("a broken output pipe");
  if (fileSizeLimit_ != 0 || user_ != 0) linuxOnly("a file size limit or another user");
  std::map<std::string, std::string> env = env_;
  const char* inherited = std::getenv("PATH");
  std::string path = env_.count("PATH") ? env_.at("PATH") : inherited ? inherited : "";
  if (!encoderDir.empty() && !env_.count("PATH")) path = fs::path(encoderDir).make_preferred().string() + ";" + path;
  env["PATH"] = fs::path(program).parent_path().make_preferred().string() + ";" + path;
  if (!encoderDir.empty()) env.emplace("FAKE_ENCODER_LOG_DIR", control_);
  const RunEnvironment environment(env);
  const int run = ++runs_;
  const std::string inPath = control_ + "/stdin-" + std::to_string(run);
  spit(inPath, input);
  const std::string outPath = control_ + "/stdout-" + std::to_string(run);
  const std::string errPath = merged_ ? outPath : control_ + "/stderr-" + std::to_string(run);
  FILE* in = std::fopen(inPath.c_str(), "rb");
  FILE* out = std::fopen(outPath.c_str(), "wb");
  FILE* err = merged_ ? out : std::fopen(errPath.c_str(), "wb");
  if (!in || !out || !err) throw std::runtime_error("cannot make the streams of a run");
  std::vector<std::string> command = {fs::path(program).stem().string()};
  command.insert(command.end(), args.begin(), args.end());
  const fs::path kept = fs::current_path();
  fs::current_path(work_);
  const int id = platform::spawnProgram(command, _fileno(out), _fileno(err), _fileno(in));
  platform::ProgramEnd end{platform::ProgramEnd::NotStarted, errno};
  if (id >= 0) platform::waitForProgram(id, true, end);
  fs::current_path(kept);
  for (FILE* stream : {in, out}) std::fclose(stream);
  if (!merged_) std::fclose(err);
  RunResult result;
  result.out = slurp(outPath);
  if (!merged_) result.err = slurp(errPath);
  if (end.kind != platform::ProgramEnd::Exited) throw std::runtime_error(program + " did not run");
  result.status = end.number & 0xFF;  // as a POSIX parent sees it: -1 is 255
  return result;
}

RunningTool Sandbox::start(const std::string&, const std::vector<std::string>&) const {
  linuxOnly("a tool left running");
}

RunningTool::~RunningTool() = default;

RunningTool::RunningTool(RunningTool&& other) noexcept
    : pid_(other.pid_), outPath_(std::move(other.outPath_)), errPath_(std::move(other.errPath_)),
      terminal_(other.terminal_) {}

void RunningTool::signal(int) const { linuxOnly("a signal"); }

RunResult RunningTool::wait() { linuxOnly("a tool left running"); }

pid_t Sandbox::waitForHeldEncoder() const { linuxOnly("a held encoder"); }

void Sandbox::releaseEncoder() const { linuxOnly("a held encoder"); }

bool processExists(pid_t) { linuxOnly("a process by its id"); }

std::string soxMade(const std::vector<std::string>&, const std::string&, const std::map<std::string, std::string>&) {
  linuxOnly("sox");
}

}  // namespace harness

// Signals, a held encoder, broken pipes, file size limits, links and small
// file systems are faults of the POSIX harness; the Windows tests of the
// lock, a held output and Ctrl-Break stand for those that Windows has.
void faults::expectPosixFaultsLoseNothing(const SoundTool& t, const std::string&, int) {
  std::printf("[   LEFT OUT ] %s: the faults of the POSIX harness (Linux only)\n", t.tool.c_str());
}
void faults::expectAMomentarilyFullDiskSaysWhy(const SoundTool& t, int, const std::string&, const std::string&) {
  std::printf("[   LEFT OUT ] %s: a disk full for a moment needs a small file system (Linux only)\n", t.tool.c_str());
}
void faults::expectAChangeAfterTheCheckIsNotWritten(const std::string&, const std::string&, const std::string&,
                                                    size_t) {
  GTEST_SKIP() << "a run held by strace (Linux only)";
}

namespace harness {

// A small file system is a tmpfs in a mount namespace: the cases that
// need one are skipped.
SmallFileSystem::SmallFileSystem(const std::string& dir, uint64_t)
    : dir_(dir), why_("a small file system needs the POSIX harness (Linux only)") {}

SmallFileSystem::~SmallFileSystem() = default;

// The status line is drawn on a pseudo-terminal: the case is skipped.
testing::AssertionResult showsStatusLine(const std::string&, const std::vector<std::string>&,
                                         const std::function<void(Sandbox&)>&, const std::string&) {
  [] { GTEST_SKIP() << "the status line is tested on a pseudo-terminal (Linux only)"; }();
  return testing::AssertionSuccess();
}

}  // namespace harness
