// Encoder jobs: up to N external programs at once, finished strictly in the
// order in which they were queued, so that the files a tool assembles and
// the console it shows are those of a run of one program after another.
// Jobs are queued in slots, twice as many as the programs that run at once:
// when the oldest job's program runs long, later ones that have ended wait
// in their slots for their turn while new programs start in the others, and
// the next sounds are ready before a program ends.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/core/progress.h"
#include "support/core/written_file.h"
#include "support/jobs/console_capture.h"
#include "support/jobs/job_options.h"
#include "support/jobs/process.h"

// One queued step of a tool: an optional program and what follows it.
struct Job {
  std::vector<std::string> program;  // empty: nothing runs, `done` follows in its turn
  // The file the program writes. It is removed before the start (flac will
  // not overwrite a file), and a job that writes the file of a queued job
  // starts only after that job has finished.
  std::string output;
  std::function<void()> done;  // after success, in queue order
  // After the program failed (how it ended), in queue order; ends the run.
  std::function<void(const ProgramEnd& end)> failed;
  // Work of the job's own on a worker thread (decoding a sound to check it,
  // compressing a block), after the program succeeded or in its place when
  // there is none. It must not print. A non-empty result is the reason why
  // the job failed: `rejected` follows with it, in queue order, and ends the
  // run (with status 1 unless it exits itself).
  std::function<std::string()> work = nullptr;
  std::function<void(const std::string& reason)> rejected = nullptr;
  // The program writes one of the tool's own outputs under `output`, not a
  // temporary file: the file that stood there is moved aside when the job is
  // queued, removed once the job is done, and put back should the run end
  // before (see ProgramOutput).
  bool finalOutput = false;
  // The program prints nothing when all goes well (an encoder told to be
  // silent): run one at a time, it leaves the status line in view
  // (runQuietProgram).
  bool quiet = false;
  // The file the program reads on its standard input; empty: the tool's.
  std::string input = "";
};

// Runs up to `programs` programs at once. With one, every job runs at once
// and inherits the console, which is exactly a run without the runner. With
// more, jobs are queued in twice as many slots, and as many worker threads
// as programs start the queued programs in queue order and wait for them,
// so that a program that ends is followed by the next at once while the
// tool prepares more. A program's standard output and standard error are
// captured per job (ConsoleCapture), and so is everything the tool prints
// between begin() and submit(), to descriptor 1 or 2; each job's capture is
// replayed just before its `done` or `failed` runs, on the tool's own
// thread.
//
// The worker threads block the interruptions, so that the handler runs on
// the tool's own thread.
//
// A failed program stops the start of new jobs: the runner waits for every
// program still running, then finishes the jobs before the failed one, in
// order, and calls its `failed`. A run that ends in between (exitProgram,
// say a failed check while a sound is prepared) first waits for the running
// programs; when it ends while a job is being prepared, the jobs queued
// before it are run and finished first and its capture is replayed, so the
// console shows what a run of one job at a time would have shown.
class JobRunner {
 public:
  explicit JobRunner(int programs);
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // The number of slots, each with its own per-sound temporary files.
  int slots() const { return static_cast<int>(slots_.size()); }

  // Frees a slot for the next job, finishing older jobs as needed, and
  // returns its number; slots are used in turn. With more than one program,
  // standard output and standard error are the job's capture from here to
  // submit(): what the tool prints meanwhile is shown in the job's turn.
  int begin();
  // Queues the job prepared since begin(); its program starts as soon as a
  // worker is free.
  void submit(Job job);
  // With more than one program: a step for the job being prepared, run when
  // the run ends before its submit(), after the jobs before it have finished
  // and before its console output is replayed. A tool that holds the job's
  // output back writes there what a run of one would have written by then.
  // submit() drops it; a run of one does its steps as they come and never
  // runs it.
  void whenEndedInPreparation(std::function<void()> step);
  // Queues a step without a program and without console output of its own.
  void inTurn(std::function<void()> step);
  // Finishes every queued job.
  void finish();
  // Keeps a status line of the jobs finished on the terminal (Progress):
  // `jobs` more jobs, each one of the `unit`, are to come. The first call
  // shows it, and must come outside begin() .. submit(), where standard
  // error is still the console.
  void expect(uint64_t jobs, const char* unit);

 private:
  struct Slot {
    JobConsole console;  // what the job and its program printed
    Job job;
    bool ended = true;  // guarded by mutex_, like end and reason
    ProgramEnd end;
    std::string reason;  // why the job's work failed
    std::unique_ptr<ProgramOutput> earlier;  // of a job with a final output
  };

  static void exitHook();
  void abandon();
  void replay(Slot& slot);
  void work();
  void halt();
  void drain();
  bool finishHead(bool block);
  static void runInPlace(Job& job);
  void finished();
  void stopOnFailure();
  bool queuedWrites(const std::string& output);
  Slot& queued(size_t k) { return slots_[(head_ + k) % slots_.size()]; }

  std::vector<Slot> slots_;
  size_t head_ = 0;   // the oldest queued job's slot
  size_t count_ = 0;  // jobs queued
  std::function<void()> endInPreparation_;  // see whenEndedInPreparation
  std::optional<ConsoleCapture> console_;  // with more than one program
  std::unique_ptr<Progress> progress_;

  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable work_;   // a program waits, or the workers end
  std::condition_variable ended_;  // a program ended
  std::deque<size_t> waiting_;     // slots whose programs wait for a worker
  size_t running_ = 0;             // programs started and not yet ended
  bool failure_ = false;           // a program failed
  bool halted_ = false;            // no waiting program starts any more
  bool stopping_ = false;          // the workers end
  std::vector<std::thread> workers_;

  static JobRunner* active_;
};
