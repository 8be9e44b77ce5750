// Encoder jobs: up to N external programs at once, finished in queue order.
#include "support/jobs/job_runner.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "support/core/diagnostics.h"
#include "support/core/interruption.h"
#include "support/jobs/process.h"

namespace {

// The end of a run at a failed job whose own callback did not end it; the
// callback has said why.
constexpr Ending kProgramFailed = {"", Stream::Out, -1};
constexpr Ending kWorkRejected = {"", Stream::Err, 1};

}  // namespace

JobRunner* JobRunner::active_ = nullptr;

JobRunner::JobRunner(int programs) {
  const size_t workers = static_cast<size_t>(std::clamp(programs, 1, kMaxJobs));
  slots_.resize(workers == 1 ? 1 : 2 * workers);
  if (slots_.size() == 1) {
    return;
  }
  console_.emplace();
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
  if (console_ && console_->capturing()) {
    console_->stop();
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
  if (console_) {
    for (Slot& slot : slots_) console_->giveBack(slot.console);
  }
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
  const bool preparing = console_ && console_->capturing();
  const size_t prepared = (head_ + count_) % slots_.size();
  if (!preparing) {
    halt();
    return;
  }
  console_->stop();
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

void JobRunner::replay(Slot& slot) { console_->replay(slot.console); }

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
      const int pid = startProgram(slot.job.program, slot.console.outFd(), slot.console.errFd(), slot.job.output,
                                     slot.job.input);
      end = ProgramEnd{ProgramEnd::NotStarted, errno};
      if (pid >= 0 && collectProgram(pid, true, end)) end = judgedByOutput(end, slot.job.output);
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
    endRun(kProgramFailed);
  }
  if (!reason.empty()) {
    if (job.rejected) job.rejected(reason);
    endRun(kWorkRejected);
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
    const ProgramEnd end = runProgramWriting(job.program, job.input, job.output, job.quiet);
    if (!end.succeeded()) {
      if (job.failed) job.failed(end);
      endRun(kProgramFailed);
    }
  }
  if (job.work) {
    const std::string reason = job.work();
    if (!reason.empty()) {
      if (job.rejected) job.rejected(reason);
      endRun(kWorkRejected);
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
  console_->start(slots_[next].console);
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
  console_->stop();
  // Finishing older jobs leaves the slot reserved by begin() the next one.
  while (queuedWrites(job.output)) {
    finishHead(true);
  }
  const size_t index = (head_ + count_) % slots_.size();
  Slot& slot = slots_[index];
  slot.job = std::move(job);
  if (slot.job.finalOutput) slot.earlier = std::make_unique<ProgramOutput>(slot.job.output);
  // A job without a program adds nothing to its capture after submit():
  // what it holds is kept in memory and the files serve the next job, so
  // that the tool's own steps (a frame deflated in memory, say) take no two
  // descriptors per slot.
  if (slot.job.program.empty()) console_->keep(slot.console);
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
