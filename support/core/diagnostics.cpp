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
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  endRun(Ending{"ERROR: %s!\n", Stream::Err, 1}, message);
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

std::string formatTextList(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatTextList(format, args);
  va_end(args);
  return text;
}

void endRunWith(const Ending& ending, const std::string& message, const std::string& reason) {
  std::fflush(stdout);
  std::fputs(message.c_str(), ending.stream == Stream::Err ? stderr : stdout);
  if (!reason.empty()) printToStderr("%s\n", reason.c_str());
  exitProgram(ending.status);
}

namespace {

std::string fileReason(const std::string& path, int error) {
  return error != 0 ? path + ": " + std::strerror(error) : "";
}

}  // namespace

void failIn(const FailureForm& form, const char* format, const std::string& path, int error) {
  endRunWith(Ending{format, form.stream, form.status}, formatText(format, path.c_str()), fileReason(path, error));
}

void printFileReason(const std::string& path, int error) {
  if (error != 0) printToStderr("%s\n", fileReason(path, error).c_str());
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
