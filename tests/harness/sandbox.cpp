// Black-box test harness: runs a built tool in a fresh temporary directory.
#include "sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/jobs/process.h"
#include "sandbox_io.h"

namespace fs = std::filesystem;

namespace harness {
namespace {

// Runs programs as child processes in a temporary directory and collects what they leave behind.
// The run variants all lead to startWithEncodersIn, which prepares the files, environment and
// arguments, forks, and hands the process to a RunningTool; its wait() gathers output and exit
// status. The settings made on a Sandbox are read at each start, so they must be made before it.
// Console files and the encoders' records lie in control_, apart from the working directory. This
// limit applies separately to reading a terminal, to waiting for a process and to waiting for a
// held encoder.
constexpr auto kRunTimeout = std::chrono::seconds(120);

// The environment of a tool run: ours, with overrides.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // A sanitizer report shows as its own exit status, never as a plain failure.
  env["ASAN_OPTIONS"] = "exitcode=99:abort_on_error=0";
  env["UBSAN_OPTIONS"] = "exitcode=98:print_stacktrace=1:halt_on_error=1";
  // Applied last, so an override also beats the sanitizer options set above.
  for (const auto& [name, value] : overrides) env[name] = value;
  std::vector<std::string> list;
  for (const auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

// The first executable file of that name in a directory of the search path.
std::string onSearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    // The min turns "no colon left" into the end of the list. With "/a:/b" the pieces end at 2 and
    // 5; start then becomes 6, which ends the loop.
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  throw std::runtime_error(name + " is not on the search path");
}

// Everything written to the terminal until the last process that holds it
// open (the tool and what it started) has closed it, or the run timed out.
std::string readTerminal(int terminal) {
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  std::string bytes;
  char piece[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{terminal, POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop check the deadline even when the tool stays
    // silent.
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t n = read(terminal, piece, sizeof piece);
    if (n > 0) {
      bytes.append(piece, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;  // EIO: no process holds the other side any more
    }
  }
  return bytes;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const bool kPosixHarness = true;

std::string toolPath(const std::string& name) { return std::string(TOOLS_BIN_DIR) + "/" + name; }

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tooltest-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, which is why root_ is taken from it only
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  work_ = root_ + "/work";
  control_ = root_ + "/control";
  fs::create_directory(work_);
  fs::create_directory(control_);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // A test may have taken rights away from directories, and their content could then not be listed
  // or removed. The walk goes from the top down: each directory gets its rights back before the
  // iterator steps into it.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

void Sandbox::makeFullDevice(const std::string& relative) const { fs::create_symlink("/dev/full", path(relative)); }

void Sandbox::makeLink(const std::string& target, const std::string& relative) const {
  fs::create_symlink(target, path(relative));
}

void Sandbox::makeFifo(const std::string& relative) const {
  if (mkfifo(path(relative).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed: " + relative);
}

bool Sandbox::withoutPrivileges() {
  // Without root there is nothing to give up: user_ stays 0 and the runs keep the tests' own user.
  if (geteuid() != 0) return true;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody || nobody->pw_uid == 0) return false;
  user_ = nobody->pw_uid;
  group_ = nobody->pw_gid;
  // Others may pass through the root to a known path below it, but not list it.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(work_, fs::perms::all);
  // Only directories are opened up. Files keep their modes, so one that a test made unreadable
  // stays so for the new user.
  for (const auto& entry : fs::recursive_directory_iterator(work_)) {
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
  }
  return true;
}

std::string Sandbox::reachableCopy(const std::string& program) const {
  const fs::path copy = fs::path(root_) / "programs" / fs::path(program).filename();
  // One copy per file name serves all later runs of this sandbox.
  if (!fs::exists(copy)) {
    fs::create_directories(copy.parent_path());
    // Set explicitly, because the umask may have taken these rights from the new directory.
    fs::permissions(copy.parent_path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(program, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  return copy.string();
}

RunResult Sandbox::run(const std::string& tool, const std::vector<std::string>& args,
                       const std::string& input) const {
  return runProgramAt(toolPath(tool), args, input, true);
}

RunResult Sandbox::runWithRealEncoders(const std::string& tool, const std::vector<std::string>& args) const {
  return runProgramAt(toolPath(tool), args, "", false);
}

RunResult Sandbox::runWithCorruptingEncoders(const std::string& tool, const std::vector<std::string>& args) const {
  return runWithEncodersIn(CORRUPTING_ENCODER_DIR, toolPath(tool), args, "");
}

RunResult Sandbox::runProgramAt(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, bool fakeEncoders) const {
  return runWithEncodersIn(fakeEncoders ? FAKE_ENCODER_DIR : "", program, args, input);
}

RunResult Sandbox::runWithEncodersIn(const std::string& encoderDir, const std::string& program,
                                     const std::vector<std::string>& args, const std::string& input) const {
  return startWithEncodersIn(encoderDir, program, args, input).wait();
}

RunningTool Sandbox::start(const std::string& tool, const std::vector<std::string>& args) const {
  return startWithEncodersIn(FAKE_ENCODER_DIR, toolPath(tool), args, "");
}

RunningTool Sandbox::startWithEncodersIn(const std::string& encoderDir, const std::string& program,
                                         const std::vector<std::string>& args, const std::string& input) const {
  // The user nobody may not reach the build's directory (a checkout in a
  // directory of the tester's own): a copy in the sandbox's root runs.
  const std::string runnable = user_ != 0 ? reachableCopy(program) : program;
  // The number goes into the names of the console files, so a run started while another is still
  // going does not overwrite that one's output.
  const std::string run = std::to_string(++runs_);
  const std::string inPath = control_ + "/stdin-" + run;
  const std::string outPath = control_ + "/stdout-" + run;
  const std::string errPath = control_ + "/stderr-" + run;
  // Input comes from a file rather than a pipe, so nobody has to feed the tool while it runs.
  spit(inPath, input);

  int terminal = -1;
  int terminalSide = -1;
  if (terminal_) {
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&terminal, &terminalSide, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  }
  std::map<std::string, std::string> overrides = env_;
  if (terminal_ && probe_) overrides["FAKE_ENCODER_PROBE"] = ttyname(terminalSide);
  // An empty encoderDir leaves the search path and the log directory as they are.
  if (!encoderDir.empty()) {
    const char* path = std::getenv("PATH");
    // A PATH given through setEnv wins; otherwise the encoder directory goes in front of the
    // inherited path.
    if (!env_.count("PATH")) overrides["PATH"] = encoderDir + ":" + (path ? path : "/usr/bin:/bin");
    overrides["FAKE_ENCODER_LOG_DIR"] = control_;
  }
  const std::vector<std::string> envList = environmentWith(overrides);
  std::vector<char*> envp;
  // These pointers refer into envList, which must stay unchanged until the child has called
  // execve. The same holds for argv and argList.
  for (const std::string& e : envList) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The program sees itself started by its bare name, as from the search path.
  std::vector<std::string> argList{fs::path(program).filename().string()};
  argList.insert(argList.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : argList) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The console files are opened before the change of user below, so that user needs no rights
    // to them.
    const int in = open(inPath.c_str(), O_RDONLY);
    int out = terminal_ ? terminalSide : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int reader[2];
    if (brokenPipe_ && pipe(reader) == 0) {
      // With the only reading end closed, the pipe has no reader left by the time the tool writes.
      close(reader[0]);
      out = reader[1];
    }
    const int err = terminal_ ? terminalSide : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Each stage of the preparation has its own exit status: 125 for files and directory, 124 for
    // the size limit, 123 for the change of user, 126 for execve. _exit skips the exit handlers
    // and buffers copied from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(work_.c_str()) != 0) _exit(125);
    if (terminal >= 0) close(terminal);
    dup2(in, 0);
    dup2(out, 1);
    // When merged, both descriptors share one open file and thus one write position, so the
    // streams do not overwrite each other.
    dup2(merged_ ? out : err, 2);
    // The tool meets the signals as a shell in the foreground would give
    // them, whatever the test runner ignores or blocks.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(number, SIG_DFL);
    if (fileSizeLimit_ > 0) {
      const struct rlimit limit = {fileSizeLimit_, fileSizeLimit_};
      // An ignored signal stays ignored across execve, so the tool gets a failed write instead of
      // being killed.
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    // The order matters: setgroups and setgid need the root rights that setuid gives up.
    if (user_ != 0 && (setgroups(0, nullptr) != 0 || setgid(group_) != 0 || setuid(user_) != 0)) _exit(123);
    execve(runnable.c_str(), argv.data(), envp.data());
    _exit(126);
  }
  // As long as this process held the tool's side open, readTerminal would not see the terminal
  // close. The other side now belongs to the RunningTool.
  if (terminal_) close(terminalSide);
  return RunningTool(pid, outPath, errPath, terminal);
}

RunningTool::~RunningTool() {
  // Still positive only when wait() has not collected the process; it is then killed and reaped,
  // leaving no zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

RunningTool::RunningTool(RunningTool&& other) noexcept
    : pid_(other.pid_),
      outPath_(std::move(other.outPath_)),
      errPath_(std::move(other.errPath_)),
      terminal_(other.terminal_) {
  // Without these resets the destructor of the moved-from object would kill the running tool and
  // close its terminal.
  other.pid_ = -1;
  other.terminal_ = -1;
}

void RunningTool::signal(int number) const { kill(pid_, number); }

RunResult RunningTool::wait() {
  RunResult result;
  const bool onTerminal = terminal_ >= 0;
  if (onTerminal) {
    // The terminal is emptied before the process is awaited: its buffer is limited, and a tool
    // that fills it would block and not end.
    result.out = readTerminal(terminal_);
    close(terminal_);
    terminal_ = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, which leaves room for the deadline
  // check.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The id is free for reuse once collected, so the destructor must not signal it.
  pid_ = -1;
  if (!onTerminal) {
    result.out = slurp(outPath_);
    result.err = slurp(errPath_);
  }
  // A tool ended by SIGKILL (9), as after the timeout, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

pid_t Sandbox::waitForHeldEncoder() const {
  const std::string marker = control_ + "/held";
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  while (!fs::exists(marker)) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no encoder was held");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The marker's existence is the signal, and its text is the process id.
  return static_cast<pid_t>(std::stol(slurp(marker)));
}

void Sandbox::releaseEncoder() const { spit(control_ + "/release", ""); }

// Signal 0 delivers nothing and only checks. A refusal such as EPERM still proves that the process
// exists.
bool processExists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::string soxMade(const std::vector<std::string>& args, const std::string& output,
                    const std::map<std::string, std::string>& inputs) {
  Sandbox scratch;
  for (const auto& [name, bytes] : inputs) scratch.write(name, bytes);
  // sox is looked up on the inherited search path and called by its full path, with no fake
  // encoders involved.
  const RunResult r = scratch.runProgramAt(onSearchPath("sox"), args, "", false);
  if (r.status != 0) throw std::runtime_error("sox failed: " + r.err);
  return scratch.read(output);
}

}  // namespace harness
