// Encoder jobs: up to N external programs at once, finished in queue order.
#include "support/jobs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/diagnostics.h"
#include "support/filecopy.h"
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

}  // namespace

JobRunner::JobRunner(int programs) : maxRunning_(static_cast<size_t>(std::clamp(programs, 1, kMaxJobs))) {
  slots_.resize(maxRunning_ == 1 ? 1 : 2 * maxRunning_);
  if (slots_.size() == 1) {
    return;
  }
  savedOut_ = keepAside(1);
  savedErr_ = keepAside(2);
  // A terminal, or both streams sent to one file: one capture per job keeps
  // the two streams interleaved as the program wrote them.
  mergedStreams_ = sameOpenFile(savedOut_, savedErr_);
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
  waitAll();
  for (Slot& slot : slots_) {
    if (slot.err && slot.err != slot.out) std::fclose(slot.err);
    if (slot.out) std::fclose(slot.out);
  }
  if (savedOut_ >= 0) close(savedOut_);
  if (savedErr_ >= 0) close(savedErr_);
}

void JobRunner::exitHook() {
  if (active_) {
    active_->abandon();
  }
}

// The run ends. Programs still running are waited for. When it ends while a
// job is prepared, a run of one job at a time would have finished every job
// before it and shown the job's own lines: so do that, then let the exit go
// on. Otherwise the queued jobs come after the end and are dropped.
void JobRunner::abandon() {
  const bool preparing = capturing_;
  const size_t prepared = (head_ + count_) % slots_.size();
  if (capturing_) {
    stopCapture();
  }
  waitAll();
  if (!preparing) {
    return;
  }
  while (count_ > 0) {
    finishHead(true);
  }
  replay(slots_[prepared]);
}

void JobRunner::startCapture(Slot& slot) {
  if (!slot.out) {
    slot.out = captureFile();
    slot.err = mergedStreams_ ? slot.out : captureFile();
  }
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

void JobRunner::replay(Slot& slot) {
  if (!slot.out) return;
  replayTo(slot.out, stdout);
  if (slot.err != slot.out) replayTo(slot.err, stderr);
}

bool JobRunner::collect(Slot& slot, bool block) {
  if (!slot.ended) {
    if (!collectProgram(slot.pid, block, slot.status)) {
      return false;
    }
    slot.ended = true;
    slot.pid = -1;
    --running_;
  }
  return true;
}

// Collects every program that has ended, and stops the run when one failed.
// True when one had ended.
bool JobRunner::collectEnded() {
  const size_t before = running_;
  bool failure = false;
  for (size_t k = 0; k < count_; ++k) {
    Slot& slot = queued(k);
    failure = (collect(slot, false) && slot.status != 0) || failure;
  }
  if (failure) {
    stopOnFailure();
  }
  return running_ < before;
}

// Waits until fewer than the most programs run, finishing the jobs whose
// turn has come on the way.
void JobRunner::awaitRoom() {
  while (running_ == maxRunning_) {
    awaitProgramEnd();
    if (!collectEnded()) {
      // The process that ended was none of ours: wait for the oldest program.
      for (size_t k = 0; k < count_; ++k) {
        if (!queued(k).ended) {
          collect(queued(k), true);
          break;
        }
      }
      collectEnded();
    }
    while (count_ > 0 && queued(0).ended) {
      finishHead(false);
    }
  }
}

void JobRunner::waitAll() {
  for (size_t k = 0; k < count_; ++k) {
    collect(queued(k), true);
  }
}

// Finishes the oldest job: its capture, then `done`, or `failed` after every
// other program has ended. False when `block` is not set and it still runs.
bool JobRunner::finishHead(bool block) {
  Slot& slot = queued(0);
  if (!collect(slot, block)) {
    return false;
  }
  const bool failed = slot.status != 0;
  if (failed) {
    waitAll();
  }
  replay(slot);
  const Job job = std::move(slot.job);
  slot.job = Job{};
  head_ = (head_ + 1) % slots_.size();
  --count_;
  if (failed) {
    if (job.failed) job.failed();
    exitProgram(-1);
  }
  if (job.done) job.done();
  return true;
}

void JobRunner::stopOnFailure() {
  waitAll();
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
  collectEnded();
  while (count_ > 0 && queued(0).ended) {
    finishHead(false);
  }
  while (count_ == slots_.size()) {
    finishHead(true);
  }
  awaitRoom();
  const size_t next = (head_ + count_) % slots_.size();
  startCapture(slots_[next]);
  return static_cast<int>(next);
}

void JobRunner::submit(Job job) {
  if (slots_.size() == 1) {
    if (!job.program.empty()) {
      if (!job.output.empty()) std::remove(job.output.c_str());
      if (runProgram(job.program) != 0) {
        if (job.failed) job.failed();
        exitProgram(-1);
      }
    }
    if (job.done) job.done();
    return;
  }
  stopCapture();
  // Finishing older jobs leaves the slot reserved by begin() the next one.
  while (queuedWrites(job.output)) {
    finishHead(true);
  }
  Slot& slot = queued(count_);
  slot.job = std::move(job);
  slot.ended = true;
  slot.status = 0;
  slot.pid = -1;
  if (!slot.job.program.empty()) {
    slot.pid = startProgram(slot.job.program, fileno(slot.out), fileno(slot.err), slot.job.output);
    slot.ended = slot.pid < 0;
    slot.status = slot.pid < 0 ? -1 : 0;
    running_ += slot.ended ? 0 : 1;
  }
  ++count_;
}

void JobRunner::inTurn(std::function<void()> step) {
  begin();
  submit(Job{{}, "", std::move(step), nullptr});
}

void JobRunner::finish() {
  while (count_ > 0) {
    finishHead(true);
  }
}
