// Error and warning messages in the suite's common frames, and the one way out of a run.
#pragma once

#include <cstdarg>
#include <string>

// Prints "ERROR: <message>!" on standard error and ends the run with status 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "WARNING: <message>!" on standard error; the run goes on.
void printWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints the formatted text, without a frame, on standard error. Like the
// two above it flushes standard output first, so that both streams keep
// their order when they go to one file.
void printToStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends a failed structure check of an input file: "ERROR: failed check: <check>!", status 1.
[[noreturn]] void failedCheck(const char* check);

// Ends the run with the given status. Standard output is flushed first, and
// the outputs not yet complete are removed, after a failure the temporary
// files too (see interruption.h).
// Every tool leaves through here, so that a harness can turn the exit into
// an exception (see setExitHandler) and keep going.
[[noreturn]] void exitProgram(int status);

// Replaces the exit of exitProgram. The handler must not return (it throws).
using ExitHandler = void (*)(int status);
void setExitHandler(ExitHandler handler);

// Runs once at the start of the next exitProgram, before standard output is
// flushed and before the exit handler: the job runner waits there for the
// programs it started. The hook is cleared before it runs, so an exit from
// within the hook ends the run at once. Null removes it.
using ExitHook = void (*)();
void setExitHook(ExitHook hook);

// Runs once at the start of an exitProgram with a status other than 0,
// after the exit hook: a tool's hint about its input. Null removes it.
using FailureHook = void (*)(int status);
void setFailureHook(FailureHook hook);

// The stream a message of a tool goes to.
enum class Stream { Out, Err };

// One way a run ends early: its message (a printf format), the stream it is
// printed on, and the exit status. Each tool keeps its ways of ending as
// named rows in one place, and every early end goes through endRunWith.
struct Ending {
  const char* format;
  Stream stream;
  int status;
};

// printf into a std::string, of any length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextList(const char* format, va_list args);

// The one early end of a run: prints `message` on the ending's stream
// (standard output flushed first), then `reason`, when there is one, as a
// line of its own on standard error, and ends the run with the ending's
// status.
[[noreturn]] void endRunWith(const Ending& ending, const std::string& message, const std::string& reason = "");

// The ending's format filled with the arguments, then endRunWith.
template <typename... Args>
[[noreturn]] void endRun(const Ending& ending, Args... args) {
  if constexpr (sizeof...(Args) == 0) {
    endRunWith(ending, ending.format);
  } else {
    endRunWith(ending, formatText(ending.format, args...));
  }
}

// How a tool reports a file that it cannot open (for reading) or create
// (for writing), and one that it cannot write: the format of each message,
// given the file's path for a %s it may hold; the stream it goes to; and
// the exit status.
struct FailureForm {
  const char* cannotOpen;
  const char* cannotWrite;
  Stream stream;
  int status;
};

// Prints the message in the form's stream (standard output flushed first),
// then, for a known `error` (an errno), the line that says why, and ends
// the run with the form's status.
[[noreturn]] void failIn(const FailureForm& form, const char* format, const std::string& path, int error);

// Why a file could not be opened, created or written, on a line of its own
// on standard error: "<path>: <the error's text>" ("speech.clu: No such file
// or directory"). Nothing for error 0.
void printFileReason(const std::string& path, int error);
