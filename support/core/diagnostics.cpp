// Error and warning messages in the suite's common frames.
#include "support/core/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/core/disk_flush.h"
#include "support/core/interruption.h"

namespace {

ExitHandler exitHandler = nullptr;
ExitHook exitHook = nullptr;
FailureHook failureHook = nullptr;

// The message is expanded first and then printed as one string argument of
// the frame, so a '%' inside the expanded message is never interpreted again.
void printFramed(const char* frame, const char* format, va_list args) {
  char message[1024];
  std::vsnprintf(message, sizeof message, format, args);
  std::fflush(stdout);
  std::fprintf(stderr, frame, message);
}

}  // namespace

void fatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printFramed("ERROR: %s!\n", format, args);
  va_end(args);
  exitProgram(1);
}

void printWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printFramed("WARNING: %s!\n", format, args);
  va_end(args);
}

void printToStderr(const char* format, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void failedCheck(const char* check) { fatalError("failed check: %s", check); }

void failIn(const FailureForm& form, const char* format, const std::string& path, int error) {
  std::fflush(stdout);
  std::fprintf(form.toStandardError ? stderr : stdout, format, path.c_str());
  printFileReason(path, error);
  exitProgram(form.status);
}

void printFileReason(const std::string& path, int error) {
  if (error != 0) printToStderr("%s: %s\n", path.c_str(), std::strerror(error));
}

void setExitHandler(ExitHandler handler) { exitHandler = handler; }

void setExitHook(ExitHook hook) { exitHook = hook; }

void setFailureHook(FailureHook hook) { failureHook = hook; }

void exitProgram(int status) {
  if (const ExitHook hook = exitHook) {
    exitHook = nullptr;
    hook();
  }
  if (const FailureHook hook = failureHook; hook && status != 0) {
    failureHook = nullptr;
    hook(status);
  }
  std::fflush(stdout);
  // Success means that what the run wrote is on disk.
  if (status == 0 && !flushWritten()) status = 1;
  removeLeftoversAtEnd(status != 0);
  if (exitHandler) {
    exitHandler(status);
  }
  std::exit(status);
}
