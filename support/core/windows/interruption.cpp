// Interruptions on Windows: Ctrl-C, Ctrl-Break and the closing of the
// console reach a handler on a thread of their own, which ends the programs
// (the job object), removes what the run leaves and ends the process: with
// 130 for Ctrl-C, as a shell reports SIGINT, 149 (128 + SIGBREAK) for
// Ctrl-Break, and 129 (128 + SIGHUP) for a closed console, a logoff or a
// shutdown.
#include <io.h>

#include <atomic>
#include <mutex>

#include "support/core/interruption.h"
#include "support/core/platform.h"
#include "support/core/progress.h"
#include "support/core/windows/programs.h"
#include "support/core/windows/text.h"

namespace platform {

namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> blockedSections{0};
SRWLOCK starts = SRWLOCK_INIT;
std::once_flag installOnce;

UINT statusOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 130;
    case CTRL_BREAK_EVENT:
      return 149;
    default:
      return 129;
  }
}

BOOL WINAPI onInterruption(DWORD event) {
  if (interrupted.exchange(true)) {
    Sleep(INFINITE);  // the first event ends the process
  }
  // A lock file or temporary being made is kept before it can be missed.
  for (int waited = 0; blockedSections.load() > 0 && waited < 2000; ++waited) Sleep(1);
  AcquireSRWLockExclusive(&starts);
  const UINT status = statusOf(event);
  endPrograms(status);
  removeInterruptedLeftovers();
  clearProgressLineInHandler();
  TerminateProcess(GetCurrentProcess(), status);
  return TRUE;
}

}  // namespace

HANDLE programJob() {
  static const HANDLE job = [] {
    const HANDLE made = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (made) SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

bool beingInterrupted() { return interrupted.load(); }

SRWLOCK& startLock() { return starts; }

void installInterruptionHandling() {
  std::call_once(installOnce, [] {
    programJob();
    SetConsoleCtrlHandler(onInterruption, TRUE);
  });
}

// The handler runs on a thread of its own: blocking keeps it waiting while
// a section that must not be cut runs.
void blockInterruptions(BlockedState&) {
  installInterruptionHandling();
  blockedSections.fetch_add(1);
}

void restoreInterruptions(const BlockedState&) { blockedSections.fetch_sub(1); }

// The handler may start at any moment on its own thread, so a forgotten
// name is never freed under it.
bool onHandlingThread() { return false; }

void removeInHandler(const char* path) { DeleteFileW(wide(path).c_str()); }

void renameInHandler(const char* from, const char* to) {
  MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

void writeInHandler(int fd, const char* data, size_t size) { _write(fd, data, static_cast<unsigned>(size)); }

}  // namespace platform
