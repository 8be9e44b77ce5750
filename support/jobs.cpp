// Encoder jobs: up to N external programs at once, finished in queue order.
#include "support/jobs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <tuple>
#include <utility>

#include "support/diagnostics.h"
#include "support/filecopy.h"
#include "support/interruption.h"
#include "support/process.h"

JobRunner* JobRunner::active_ = nullptr;

int processorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return CPU_COUNT(&set);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, kMaxJobs)) : 1;
}

bool parseJobCount(const char* text, int& jobs) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), kMaxJobs + 1);
  }
  const int count = value == 0 ? processorCount() : static_cast<int>(value);
  jobs = std::min(count, kMaxJobs);
  return true;
}

std::string slotName(const std::string& fixed, int slot) {
  if (slot == 0) {
    return fixed;
  }
  const size_t nameStart = fixed.rfind('/') == std::string::npos ? 0 : fixed.rfind('/') + 1;
  size_t dot = fixed.rfind('.');
  if (dot == std::string::npos || dot < nameStart) {
    dot = fixed.size();
  }
  return fixed.substr(0, dot) + "-" + std::to_string(slot) + fixed.substr(dot);
}

std::vector<std::string> extraSlotNames(const std::vector<std::string>& fixed, int slots) {
  std::vector<std::string> names;
  for (int slot = 1; slot < slots; ++slot) {
    for (const std::string& name : fixed) {
      names.push_back(slotName(name, slot));
    }
  }
  return names;
}

namespace {

// A descriptor kept aside, not passed on to the programs.
int keepAside(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void restore(int saved, int fd) {
  if (saved >= 0) {
    dup2(saved, fd);
  } else {
    close(fd);
  }
}

bool sameOpenFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// An unnamed file that the programs do not inherit unless it is given to
// them: in memory where the system offers that, since it is emptied for
// every job.
FILE* captureFile() {
  FILE* file = nullptr;
  const int fd = memfd_create("encoder console", MFD_CLOEXEC);
  if (fd >= 0 && !(file = fdopen(fd, "w+"))) close(fd);
  if (!file) file = std::tmpfile();
  if (!file) {
    fatalError("cannot create a file for the console output of an encoder job");
  }
  fcntl(fileno(file), F_SETFD, FD_CLOEXEC);
  return file;
}

// Most captures stay empty (silent encoders): those need no cut.
void empty(FILE* file) {
  std::fflush(file);
  if (lseek(fileno(file), 0, SEEK_END) == 0) {
    return;
  }
  std::rewind(file);
  if (ftruncate(fileno(file), 0) != 0) {
    fatalError("cannot empty the console capture of an encoder job");
  }
}

void replayTo(FILE* capture, FILE* console) {
  std::fflush(stdout);
  std::rewind(capture);
  copyToEnd(capture, console);
  std::fflush(console);
}

std::string contents(FILE* capture) {
  std::rewind(capture);
  std::string text;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, capture)) > 0;) text.append(piece, got);
  return text;
}

void show(const std::string& text, FILE* console) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

}  // namespace

JobRunner::JobRunner(int programs) {
  const size_t workers = static_cast<size_t>(std::clamp(programs, 1, kMaxJobs));
  slots_.resize(workers == 1 ? 1 : 2 * workers);
  if (slots_.size() == 1) {
    return;
  }
  savedOut_ = keepAside(1);
  savedErr_ = keepAside(2);
  // On a terminal the tool's own lines go out one by one, and a message on
  // standard error follows the line printed before it. Captured, standard
  // output would otherwise be buffered whole, and a job's replay would show
  // the message first.
  if (isatty(savedOut_)) {
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  }
  // A terminal, or both streams sent to one file: one capture per job keeps
  // the two streams interleaved as the program wrote them.
  mergedStreams_ = sameOpenFile(savedOut_, savedErr_);
  // Where the system grants fewer threads, fewer programs run at once.
  const InterruptionsBlocked inherited;
  try {
    while (workers_.size() < workers) {
      workers_.emplace_back([this] { work(); });
    }
  } catch (const std::system_error&) {
    if (workers_.empty()) {
      fatalError("cannot start a thread for the encoder jobs");
    }
  }
  active_ = this;
  setExitHook(exitHook);
}

JobRunner::~JobRunner() {
  if (active_ == this) {
    active_ = nullptr;
    setExitHook(nullptr);
  }
  if (capturing_) {
    stopCapture();
  }
  if (!workers_.empty()) {
    halt();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  for (Slot& slot : slots_) {
    spareCaptures_.emplace_back(slot.out, slot.err);
  }
  for (const auto& [out, err] : spareCaptures_) {
    if (err && err != out) std::fclose(err);
    if (out) std::fclose(out);
  }
  if (savedOut_ >= 0) close(savedOut_);
  if (savedErr_ >= 0) close(savedErr_);
}

void JobRunner::exitHook() {
  if (active_) {
    active_->abandon();
  }
}

// The run ends. When it ends while a job is prepared, a run of one job at a
// time would have run and finished every job before it and shown the job's
// own lines: so do that, then let the exit go on. Otherwise the programs
// still running are waited for, and the queued jobs come after the end and
// are dropped.
void JobRunner::abandon() {
  const bool preparing = capturing_;
  const size_t prepared = (head_ + count_) % slots_.size();
  if (capturing_) {
    stopCapture();
  }
  if (!preparing) {
    halt();
    return;
  }
  drain();
  while (count_ > 0) {
    finishHead(true);
  }
  if (endInPreparation_) {
    const std::function<void()> step = std::move(endInPreparation_);
    endInPreparation_ = nullptr;
    step();
  }
  replay(slots_[prepared]);
}

// Returns when every waiting program has run, or a failure stopped the rest.
void JobRunner::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0 && (waiting_.empty() || halted_); });
}

void JobRunner::startCapture(Slot& slot) {
  if (!slot.out && !spareCaptures_.empty()) {
    std::tie(slot.out, slot.err) = spareCaptures_.back();
    spareCaptures_.pop_back();
  } else if (!slot.out) {
    slot.out = captureFile();
    slot.err = mergedStreams_ ? slot.out : captureFile();
  }
  slot.keptOut.clear();
  slot.keptErr.clear();
  empty(slot.out);
  if (slot.err != slot.out) empty(slot.err);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(fileno(slot.out), 1);
  dup2(fileno(slot.err), 2);
  capturing_ = true;
}

void JobRunner::stopCapture() {
  std::fflush(stdout);
  std::fflush(stderr);
  restore(savedOut_, 1);
  restore(savedErr_, 2);
  capturing_ = false;
}

// A job without a program adds nothing to its capture after submit(): what
// it holds is kept in memory and the files serve the next job, so that the
// tool's own steps (a frame deflated in memory, say) take no two
// descriptors per slot.
void JobRunner::keepCaptured(Slot& slot) {
  slot.keptOut = contents(slot.out);
  slot.keptErr = slot.err == slot.out ? std::string() : contents(slot.err);
  spareCaptures_.emplace_back(slot.out, slot.err);
  slot.out = nullptr;
  slot.err = nullptr;
}

void JobRunner::replay(Slot& slot) {
  if (!slot.out) {
    show(slot.keptOut, stdout);
    show(slot.keptErr, stderr);
    return;
  }
  replayTo(slot.out, stdout);
  if (slot.err != slot.out) replayTo(slot.err, stderr);
}

// A worker: starts the waiting programs one at a time, in queue order, and
// waits for each. Starting a program holds up only the worker's thread.
void JobRunner::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || (!halted_ && !waiting_.empty()); });
    if (stopping_) {
      return;
    }
    Slot& slot = slots_[waiting_.front()];
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    ProgramEnd end;
    if (!slot.job.program.empty()) {
      const int pid = startProgram(slot.job.program, fileno(slot.out), fileno(slot.err), slot.job.output);
      end = ProgramEnd{ProgramEnd::NotStarted, errno};
      if (pid >= 0) collectProgram(pid, true, end);
    }
    std::string reason;
    if (end.succeeded() && slot.job.work) {
      reason = slot.job.work();
    }
    lock.lock();
    slot.end = end;
    slot.reason = std::move(reason);
    slot.ended = true;
    --running_;
    if (!end.succeeded() || !slot.reason.empty()) {
      failure_ = true;
      halted_ = true;
    }
    ended_.notify_all();
  }
}

// No waiting program starts any more; returns when those running have ended.
void JobRunner::halt() {
  std::unique_lock<std::mutex> lock(mutex_);
  halted_ = true;
  ended_.wait(lock, [this] { return running_ == 0; });
}

// Finishes the oldest job: its capture, then `done`, or `failed` after every
// other program has ended. False when `block` is not set and it still runs.
bool JobRunner::finishHead(bool block) {
  Slot& slot = queued(0);
  ProgramEnd end;
  std::string reason;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!slot.ended && !block) {
      return false;
    }
    ended_.wait(lock, [&slot] { return slot.ended; });
    end = slot.end;
    reason = std::move(slot.reason);
    slot.reason.clear();
  }
  const bool failed = !end.succeeded() || !reason.empty();
  if (failed) {
    halt();
  }
  replay(slot);
  const Job job = std::move(slot.job);
  slot.job = Job{};
  const std::unique_ptr<ProgramOutput> earlier = std::move(slot.earlier);
  head_ = (head_ + 1) % slots_.size();
  --count_;
  if (!end.succeeded()) {
    if (job.failed) job.failed(end);
    exitProgram(-1);
  }
  if (!reason.empty()) {
    if (job.rejected) job.rejected(reason);
    exitProgram(1);
  }
  if (earlier) earlier->accept();
  if (job.done) job.done();
  finished();
  return true;
}

// A run of one: the program inherits the console, and the job ends at once.
void JobRunner::runInPlace(Job& job) {
  std::unique_ptr<ProgramOutput> earlier;
  if (job.finalOutput) earlier = std::make_unique<ProgramOutput>(job.output);
  if (!job.program.empty()) {
    if (!job.output.empty()) std::remove(job.output.c_str());
    const ProgramEnd end = runProgram(job.program);
    if (!end.succeeded()) {
      if (job.failed) job.failed(end);
      exitProgram(-1);
    }
  }
  if (job.work) {
    const std::string reason = job.work();
    if (!reason.empty()) {
      if (job.rejected) job.rejected(reason);
      exitProgram(1);
    }
  }
  if (earlier) earlier->accept();
  if (job.done) job.done();
}

// The programs were started in queue order, so every job before the failed
// one has been started: they are finished, then the failed one ends the run.
void JobRunner::stopOnFailure() {
  halt();
  while (count_ > 0) {
    finishHead(true);
  }
}

bool JobRunner::queuedWrites(const std::string& output) {
  if (output.empty()) return false;
  for (size_t k = 0; k < count_; ++k) {
    if (queued(k).job.output == output) return true;
  }
  return false;
}

int JobRunner::begin() {
  if (slots_.size() == 1) {
    return 0;
  }
  bool failure = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    failure = failure_;
  }
  if (failure) {
    stopOnFailure();
  }
  while (count_ > 0 && finishHead(false)) {
  }
  while (count_ == slots_.size()) {
    finishHead(true);
  }
  const size_t next = (head_ + count_) % slots_.size();
  startCapture(slots_[next]);
  return static_cast<int>(next);
}

void JobRunner::whenEndedInPreparation(std::function<void()> step) {
  if (slots_.size() > 1) endInPreparation_ = std::move(step);
}

void JobRunner::submit(Job job) {
  endInPreparation_ = nullptr;
  if (slots_.size() == 1) {
    runInPlace(job);
    finished();
    return;
  }
  stopCapture();
  // Finishing older jobs leaves the slot reserved by begin() the next one.
  while (queuedWrites(job.output)) {
    finishHead(true);
  }
  const size_t index = (head_ + count_) % slots_.size();
  Slot& slot = slots_[index];
  slot.job = std::move(job);
  if (slot.job.finalOutput) slot.earlier = std::make_unique<ProgramOutput>(slot.job.output);
  if (slot.job.program.empty()) keepCaptured(slot);
  ++count_;
  const bool runs = !slot.job.program.empty() || slot.job.work;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    slot.ended = !runs;
    slot.end = ProgramEnd{};
    if (runs) waiting_.push_back(index);
  }
  if (runs) work_.notify_one();
}

void JobRunner::inTurn(std::function<void()> step) {
  begin();
  submit(Job{{}, "", std::move(step), nullptr});
}

void JobRunner::expect(uint64_t jobs, const char* unit) {
  if (progress_) {
    progress_->expect(jobs);
  } else {
    progress_ = std::make_unique<Progress>(unit, jobs);
  }
}

// A job counts as done once it is finished, in queue order.
void JobRunner::finished() {
  if (progress_) progress_->advance();
}

void JobRunner::finish() {
  while (count_ > 0) {
    finishHead(true);
  }
}
