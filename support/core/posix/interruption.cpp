// Interruptions on POSIX systems: the signals that end a run, handled on the
// one thread that does not block them.
//
// The handler may only make async-signal-safe calls (kill, waitpid, unlink,
// nanosleep, write, _exit) on state it can read whole at any moment: fixed
// tables of atomic values.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "support/core/interruption.h"
#include "support/core/platform.h"
#include "support/core/posix/programs.h"
#include "support/core/progress.h"

namespace platform {

namespace {

// SIGPIPE: the reader of standard output has gone (a run piped into head).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr size_t kMaxPrograms = 1024;  // far more than the 256 encoders of a run at once

static_assert(sizeof(sigset_t) <= sizeof(BlockedState::bytes), "a signal mask fits the saved state");

// 0: free; -1: reserved by a start in progress; else a running program.
std::atomic<pid_t> programs[kMaxPrograms];
std::atomic<int> startsInProgress{0};
std::atomic<bool> interrupted{false};

std::once_flag installOnce;
sigset_t processMask;       // the mask the process began with, for the programs it starts
sigset_t defaultedSignals;  // those the programs get back at their default action
pthread_t handlingThread;   // the one thread that does not block the signals

sigset_t interruptionSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

void onInterruption(int signal) {
  interrupted.store(true);
  // A program being started becomes known before it can be missed.
  while (startsInProgress.load() > 0) {
    const struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  pid_t running[kMaxPrograms];
  size_t count = 0;
  for (std::atomic<pid_t>& program : programs) {
    const pid_t pid = program.load();
    if (pid > 0) {
      kill(pid, SIGTERM);
      running[count++] = pid;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    while (waitpid(running[i], nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  removeInterruptedLeftovers();
  clearProgressLineInHandler();
  _exit(128 + signal);
}

}  // namespace

// A signal ignored when the process began (nohup, a background job of a
// shell) stays ignored. A file-size limit (ulimit -f) is met as a full disk
// is: the write fails and the run ends in its own way, instead of SIGXFSZ
// ending the process with its files half-made. That is the tool's own
// choice: the programs it starts meet the limit as they would without it.
void installInterruptionHandling() {
  std::call_once(installOnce, [] {
    sigemptyset(&defaultedSignals);
    struct sigaction fileSize {};
    if (sigaction(SIGXFSZ, nullptr, &fileSize) == 0 && fileSize.sa_handler != SIG_IGN) {
      sigaddset(&defaultedSignals, SIGXFSZ);
    }
    signal(SIGXFSZ, SIG_IGN);
    pthread_sigmask(SIG_SETMASK, nullptr, &processMask);
    handlingThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = onInterruption;
    action.sa_mask = interruptionSignals();
    for (const int signal : kSignals) {
      struct sigaction old {};
      if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      sigaction(signal, &action, nullptr);
    }
  });
}

void blockInterruptions(BlockedState& saved) {
  installInterruptionHandling();
  const sigset_t signals = interruptionSignals();
  pthread_sigmask(SIG_BLOCK, &signals, reinterpret_cast<sigset_t*>(saved.bytes));
}

void restoreInterruptions(const BlockedState& saved) {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved.bytes), nullptr);
}

bool onHandlingThread() { return pthread_equal(pthread_self(), handlingThread) != 0; }

void removeInHandler(const char* path) { unlink(path); }

void renameInHandler(const char* from, const char* to) { rename(from, to); }

void writeInHandler(int fd, const char* data, size_t size) {
  const ssize_t ignored = write(fd, data, size);
  (void)ignored;
}

ProgramStart::ProgramStart() {
  blockInterruptions(blocked_);
  startsInProgress.fetch_add(1);
  if (interrupted.load()) return;
  for (size_t i = 0; i < kMaxPrograms; ++i) {
    pid_t expected = 0;
    if (programs[i].compare_exchange_strong(expected, -1)) {
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

ProgramStart::~ProgramStart() {
  if (slot_ >= 0) {
    pid_t reserved = -1;
    programs[slot_].compare_exchange_strong(reserved, 0);  // not started after all
  }
  startsInProgress.fetch_sub(1);
  restoreInterruptions(blocked_);
}

const sigset_t& ProgramStart::programMask() const { return processMask; }

const sigset_t& ProgramStart::programDefaults() const { return defaultedSignals; }

void ProgramStart::started(pid_t pid) {
  if (slot_ >= 0) programs[slot_].store(pid);
}

void untrackProgram(pid_t pid) {
  for (std::atomic<pid_t>& program : programs) {
    pid_t expected = pid;
    if (program.compare_exchange_strong(expected, 0)) return;
  }
}

}  // namespace platform
