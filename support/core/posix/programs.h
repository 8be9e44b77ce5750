// Between the start of programs and the interruption handler on POSIX
// systems: the handler knows every program started, and ends it.
#pragma once

#include <signal.h>
#include "support/core/platform.h"

namespace platform {

// The start of one program. While it lives the signals are blocked in this
// thread and the handler waits for it, so that a program either is not
// started or is known to the handler and ended by it.
class ProgramStart {
 public:
  ProgramStart();
  ~ProgramStart();
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  // False when the run is being interrupted, or no more programs can be
  // tracked: the program must not be started.
  bool allowed() const { return slot_ >= 0; }
  // The signal mask a started program gets: the one the process began with.
  const sigset_t& programMask() const;
  // The signals a started program gets back at their default action: those
  // the tool ignores for itself and that were not ignored when it began.
  const sigset_t& programDefaults() const;
  // The program runs: the handler ends it until untrackProgram.
  void started(pid_t pid);

 private:
  BlockedState blocked_;
  int slot_ = -1;
};

// The program has ended (it is not yet collected): the handler leaves it.
void untrackProgram(pid_t pid);

}  // namespace platform
