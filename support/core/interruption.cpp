// What a run leaves behind when it ends before its time.
//
// The handler may only make async-signal-safe calls (kill, waitpid, unlink,
// nanosleep, write, _exit) on state it can read whole at any moment: fixed tables
// of atomic values, each path a string that stays allocated while the
// handler could see it.
#include "support/core/interruption.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/core/diagnostics.h"
#include "support/core/progress.h"

namespace {

// SIGPIPE: the reader of standard output has gone (a run piped into head).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr size_t kMaxKept = 8192;
constexpr size_t kMaxPrograms = 1024;  // far more than the 256 encoders of a run at once

struct Kept {
  std::atomic<bool> taken{false};
  std::atomic<int> kind{0};
  std::atomic<char*> path{nullptr};
  std::atomic<char*> restoreTo{nullptr};  // a PutBack's own name
};

Kept kept[kMaxKept];
// 0: free; -1: reserved by a start in progress; else a running program.
std::atomic<pid_t> programs[kMaxPrograms];
std::atomic<int> startsInProgress{0};
std::atomic<bool> interrupted{false};

std::once_flag installOnce;
sigset_t processMask;       // the mask the process began with, for the programs it starts
sigset_t defaultedSignals;  // those the programs get back at their default action
pthread_t handlingThread;   // the one thread that does not block the signals
// Paths forgotten on other threads, freed on the handling thread. Never
// destroyed, so that kept files outliving the end of main can be forgotten.
std::mutex& retiredMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::vector<char*>& retired() {
  static std::vector<char*>* paths = new std::vector<char*>;
  return *paths;
}

sigset_t interruptionSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

void removeKept(Leftover kind) {
  for (Kept& k : kept) {
    const char* path = k.path.load();
    if (!path || k.kind.load() != static_cast<int>(kind)) continue;
    if (kind != Leftover::PutBack) {
      unlink(path);
    } else if (const char* restoreTo = k.restoreTo.load()) {
      rename(path, restoreTo);  // never removed: it is an earlier output
    }
  }
}

// What an early end leaves as it was before the run, in this order.
void removeLeftovers(bool temporaries) {
  if (temporaries) removeKept(Leftover::Temporary);
  removeKept(Leftover::Incomplete);
  removeKept(Leftover::PutBack);
  removeKept(Leftover::Lock);  // last: another run may begin once it is gone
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
  removeLeftovers(true);
  clearProgressLineInHandler();
  _exit(128 + signal);
}

// A signal ignored when the process began (nohup, a background job of a
// shell) stays ignored. A file-size limit (ulimit -f) is met as a full disk
// is: the write fails and the run ends in its own way, instead of SIGXFSZ
// ending the process with its files half-made. That is the tool's own
// choice: the programs it starts meet the limit as they would without it.
void install() {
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

}  // namespace

namespace {

int keep(const std::string& path, Leftover kind, const std::string* restoreTo) {
  install();
  char* copy = strdup(path.c_str());
  char* restoreCopy = restoreTo ? strdup(restoreTo->c_str()) : nullptr;
  if (!copy || (restoreTo && !restoreCopy)) fatalError("no memory to keep the name %s", path.c_str());
  for (size_t i = 0; i < kMaxKept; ++i) {
    bool expected = false;
    if (kept[i].taken.compare_exchange_strong(expected, true)) {
      kept[i].kind.store(static_cast<int>(kind));
      kept[i].restoreTo.store(restoreCopy);
      kept[i].path.store(copy);
      return static_cast<int>(i);
    }
  }
  std::free(copy);
  std::free(restoreCopy);
  fatalError("more than %zu files to remove should the run be interrupted", kMaxKept);
}

}  // namespace

int keepForRemoval(const std::string& path, Leftover kind) { return keep(path, kind, nullptr); }

int keepToPutBack(const std::string& aside, const std::string& path) { return keep(aside, Leftover::PutBack, &path); }

void forgetRemoval(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= kMaxKept) return;
  Kept& k = kept[handle];
  char* path = k.path.exchange(nullptr);
  char* restoreTo = k.restoreTo.exchange(nullptr);
  k.taken.store(false);
  if (!path) return;
  // The handler runs on the handling thread only, so it cannot be reading
  // a path while that thread frees it.
  const std::lock_guard<std::mutex> lock(retiredMutex());
  retired().push_back(path);
  if (restoreTo) retired().push_back(restoreTo);
  if (pthread_equal(pthread_self(), handlingThread)) {
    for (char* old : retired()) std::free(old);
    retired().clear();
  }
}

void removeIncompleteFiles() { removeLeftovers(false); }

InterruptionsBlocked::InterruptionsBlocked() {
  install();
  const sigset_t signals = interruptionSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &saved_);
}

InterruptionsBlocked::~InterruptionsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

ProgramStart::ProgramStart() {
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
