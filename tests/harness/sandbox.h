// Black-box test harness: runs a built tool in a fresh temporary directory
// and captures its standard output, standard error, exit status and files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/sound/pcm.h"
#include "support/sound/sound_decoder.h"

namespace harness {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status 0..255, or 128 + signal
};

// One call of the fake encoder: its argument vector (name first) and the
// bytes of the input file it was given.
struct EncoderCall {
  std::vector<std::string> args;
  std::string input;
};

class Sandbox;

// A tool started by Sandbox::start, running until wait() collects it.
class RunningTool {
 public:
  // `terminal` is the controlling side of the run's pseudo-terminal, or -1.
  RunningTool(pid_t pid, std::string outPath, std::string errPath, int terminal)
      : pid_(pid), outPath_(std::move(outPath)), errPath_(std::move(errPath)), terminal_(terminal) {}
  ~RunningTool();
  RunningTool(RunningTool&& other) noexcept;
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // Waits for the tool's end (killing it after two minutes).
  RunResult wait();

 private:
  pid_t pid_;
  std::string outPath_;
  std::string errPath_;
  int terminal_;
};

// A fresh working directory for one tool run, and beside it (outside the
// working directory) a directory for the fake encoders' records.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return work_; }
  std::string path(const std::string& relative) const { return work_ + "/" + relative; }

  // Writes a file (creating its directories) relative to the working directory.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void makeDir(const std::string& relative) const;
  // Makes `relative` a link to /dev/full, a file on which every write fails.
  void makeFullDevice(const std::string& relative) const;
  // Makes `relative` a named pipe (a FIFO) that no process reads.
  void makeFifo(const std::string& relative) const;
  // Makes `relative` a symbolic link to `target` (a file or a directory).
  void makeLink(const std::string& target, const std::string& relative) const;
  // Every regular file under the working directory, by relative path.
  std::map<std::string, std::string> files() const;
  std::vector<std::string> fileNames() const;

  // Environment variables for the next runs (FAKE_ENCODER_FAIL_AT, ...). A
  // PATH given here replaces the search path of the fake encoders.
  void setEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  // The next runs may write no file larger than `bytes`: a write beyond
  // fails as on a full disk (EFBIG; SIGXFSZ is ignored).
  void limitFileSize(uint64_t bytes) { fileSizeLimit_ = bytes; }
  // Sends the standard error of the next runs to the file of their standard
  // output, as a terminal shows both: RunResult::out holds both, in order.
  void mergeStreams() { merged_ = true; }
  // Sends the standard output of the next runs into a pipe whose reader has
  // gone, as `tool | head` leaves it once head has ended: the first write
  // meets SIGPIPE.
  void breakOutputPipe() { brokenPipe_ = true; }
  // Runs the next runs with both streams on a pseudo-terminal in raw mode
  // (no line feed becomes "\r\n"): RunResult::out holds every byte written
  // to it, in order.
  void onTerminal() { terminal_ = true; }
  // On a terminal, the fake encoders write the probe of terminal.h to it
  // when they start and before they end.
  void probeTerminal() { probe_ = true; }
  // Runs the next runs as the user nobody when the tests run as root (who
  // may read every file), so that a file without read permission cannot be
  // read; the working directory and those under it become writable for all.
  // Returns false when there is no such user to run as.
  bool withoutPrivileges();

  // Runs bin/<tool> in the working directory. With fake encoders (the
  // default) the fake lame, oggenc and flac come first on the search path;
  // otherwise the real ones are found on it.
  RunResult run(const std::string& tool, const std::vector<std::string>& args,
                const std::string& input = "") const;
  RunResult runWithRealEncoders(const std::string& tool, const std::vector<std::string>& args) const;
  // With the corrupting stand-ins first on the search path: they pass each
  // call on to the real encoder, with the input of one sound damaged
  // (CORRUPT and CORRUPT_SIZE, see corrupting_encoder.cpp).
  RunResult runWithCorruptingEncoders(const std::string& tool, const std::vector<std::string>& args) const;
  // Runs any program by path, in the working directory.
  RunResult runProgramAt(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, bool fakeEncoders) const;
  // Starts bin/<tool> as run() does and returns while it runs.
  RunningTool start(const std::string& tool, const std::vector<std::string>& args) const;

  // With FAKE_ENCODER_HOLD_AT: waits until the fake encoder holds (a marker,
  // not a time) and gives its process id; release() lets it go on.
  pid_t waitForHeldEncoder() const;
  void releaseEncoder() const;

  std::vector<EncoderCall> encoderCalls() const;
  // Where the fake encoders keep their records (FAKE_ENCODER_LOG_DIR of run()),
  // for tests that start encoders from their own process.
  const std::string& controlDir() const { return control_; }

 private:
  RunResult runWithEncodersIn(const std::string& encoderDir, const std::string& program,
                              const std::vector<std::string>& args, const std::string& input) const;
  RunningTool startWithEncodersIn(const std::string& encoderDir, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& input) const;

  // A copy of `program` that the user of withoutPrivileges() can run.
  std::string reachableCopy(const std::string& program) const;

  std::string root_;
  std::string work_;
  std::string control_;
  std::map<std::string, std::string> env_;
  bool merged_ = false;
  bool brokenPipe_ = false;
  bool terminal_ = false;
  bool probe_ = false;
  unsigned user_ = 0;  // the user that runs the next runs; 0: the tests' own
  unsigned group_ = 0;
  uint64_t fileSizeLimit_ = 0;
  mutable int runs_ = 0;  // each run's console goes to files of its own
};

// Whether the runs can have what only the POSIX harness gives them: a
// pseudo-terminal, signals, another user, /dev/full, a file size limit, a
// broken pipe, a tool started and left running, the real and the
// corrupting encoders. False in the Windows build of the tests, where a
// case that needs one of them is skipped (SKIP_WITHOUT_POSIX_HARNESS).
extern const bool kPosixHarness;
#define SKIP_WITHOUT_POSIX_HARNESS() \
  if (!harness::kPosixHarness) GTEST_SKIP() << "needs the POSIX harness (Linux only)"

// What a call of the Windows harness throws where it would need what only
// the POSIX harness gives; a row of a table that meets it is left out
// (harness::runRow).
struct NeedsPosixHarness : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether the file system of the sandboxes tells names apart by case
// alone (Windows's does not).
bool caseSensitiveNames();

// True while a process of that id exists (a zombie counts).
bool processExists(pid_t pid);

// Path of a built program: bin/<name> of the build directory.
std::string toolPath(const std::string& name);

// What the fake encoder writes for an input: "<name>(" + input + ")".
std::string fakeEncoded(const std::string& encoder, const std::string& input);

// Standard error without the note that lame prints for raw input whatever
// its options ("WARNING: libsndfile may ignore -r ...", two lines).
std::string withoutLameNotes(const std::string& err);

// Runs sox (a program of another origin than the tools) on the named input
// files, written first into a scratch directory, and returns the bytes of
// the file `output` that it made there.
std::string soxMade(const std::vector<std::string>& args, const std::string& output,
                    const std::map<std::string, std::string>& inputs = {});

// The sound of a WAVE file, or of raw samples of `format`.
PcmSound waveSound(const std::string& wave);
PcmSound rawSound(const std::string& raw, const PcmFormat& format);

// Decodes an encoded stream with its codec's own decoder and tells why it
// does not follow its source, in the words of --verify, or "" when it does.
std::string mismatch(Codec codec, const PcmSound& source, const std::string& encoded);

}  // namespace harness
