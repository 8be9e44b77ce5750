// Error and warning messages in the suite's common frames, and the one way out of a run.
#pragma once

#include <cstdarg>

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

// Ends the run with the given status. Standard output is flushed first.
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
