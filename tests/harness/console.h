// Unit tests of code that prints and ends the run: standard output and
// standard error captured, and exitProgram turned into an exception so that
// the test goes on after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/core/diagnostics.h"

namespace harness {

struct Console {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the code returned
};

struct ExitCalled {
  int status;
};

[[noreturn]] inline void throwOnExit(int status) { throw ExitCalled{status}; }

// Runs `code` with both streams captured and exits caught.
template <typename Code>
Console console(Code code) {
  setExitHandler(throwOnExit);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Console result;
  try {
    code();
  } catch (const ExitCalled& exit) {
    result.status = exit.status;
  }
  std::fflush(stdout);
  result.out = testing::internal::GetCapturedStdout();
  result.err = testing::internal::GetCapturedStderr();
  setExitHandler(nullptr);
  return result;
}

struct StreamCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<FILE, StreamCloser>;

// A temporary stream holding the given bytes, positioned at its start.
inline Stream streamOf(const std::string& bytes) {
  Stream f(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

// Everything a stream holds, from its start.
inline std::string contentsOf(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string bytes;
  for (int c; (c = std::getc(f)) != EOF;) bytes += static_cast<char>(c);
  return bytes;
}

// What code printed, and what it wrote to the stream it was given.
struct Written {
  Console console;
  std::string out;
};

// Runs `write` on a fresh temporary stream, both console streams captured.
template <typename Write>
Written writtenBy(Write write) {
  Stream out(std::tmpfile());
  Written result;
  result.console = console([&] { write(out.get()); });
  result.out = contentsOf(out.get());
  return result;
}

}  // namespace harness
