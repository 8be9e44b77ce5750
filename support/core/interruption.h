// What a run leaves behind when it ends before its time. An interruption
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, or SIGPIPE when the reader of standard
// output has gone) ends the programs the run started and waits for them,
// removes the files it kept for removal, and exits with 128 + the signal
// number; a failure removes the same files, and a successful end leaves
// the temporary files to the tool.
//
// The handlers are installed with the first file kept or program started,
// and they run only on a thread that does not block the signals: threads
// that work beside the tool's own are made with the signals blocked
// (InterruptionsBlocked), so that what the handler reads is never half-made.
#pragma once

#include <string>

#include "support/core/platform.h"

// What a kept file is, and so when it is removed.
enum class Leftover {
  Temporary,   // a fixed-name temporary file: removed by an interruption or a failure, left to the tool at status 0
  Incomplete,  // an output not yet complete: removed however the run ends early
  PutBack,     // an earlier output moved aside: moved back however the run ends early, after the Incomplete go
  Lock,        // a directory's lock: removed however the run ends, after everything else
};

// Keeps `path` for removal as `kind`; returns the handle that forget() takes.
int keepForRemoval(const std::string& path, Leftover kind);
// Keeps `aside`, where the file of `path` was moved, to be moved back to
// `path` should the run end early (a PutBack); the handle as above.
int keepToPutBack(const std::string& aside, const std::string& path);
// The file is complete, or gone: it is no longer removed. -1 is no handle.
void forgetRemoval(int handle);

// What an end of the run leaves as it was before (exitProgram calls it):
// after a failure every kept Temporary file, then every kept Incomplete
// file, every PutBack one moved back, and the Lock; the files stay kept,
// their owners forget them.
void removeLeftoversAtEnd(bool failed);

// A file kept for removal for as long as the object lives.
class KeptForRemoval {
 public:
  KeptForRemoval() = default;
  KeptForRemoval(const std::string& path, Leftover kind) : handle_(keepForRemoval(path, kind)) {}
  KeptForRemoval(const std::string& aside, const std::string& path) : handle_(keepToPutBack(aside, path)) {}
  ~KeptForRemoval() { forget(); }
  KeptForRemoval(KeptForRemoval&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  KeptForRemoval& operator=(KeptForRemoval&& other) noexcept {
    if (this != &other) {
      forget();
      handle_ = other.handle_;
      other.handle_ = -1;
    }
    return *this;
  }
  KeptForRemoval(const KeptForRemoval&) = delete;
  KeptForRemoval& operator=(const KeptForRemoval&) = delete;

  // No longer removed: the file is complete, or gone.
  void forget() {
    forgetRemoval(handle_);
    handle_ = -1;
  }

 private:
  int handle_ = -1;
};

// Blocks the interruptions in the calling thread while it lives; threads
// made meanwhile inherit the blocked signals.
class InterruptionsBlocked {
 public:
  InterruptionsBlocked();
  ~InterruptionsBlocked();
  InterruptionsBlocked(const InterruptionsBlocked&) = delete;
  InterruptionsBlocked& operator=(const InterruptionsBlocked&) = delete;

 private:
  platform::BlockedState saved_;
};

// For the platform's handler: removes every kept file of every kind, the
// Temporary ones too (async-signal-safe).
void removeInterruptedLeftovers();
