// Small helpers of the Windows tests: what a program wrote into a scratch
// file, and an environment variable set for the scope of a test.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// What was written to `file` (a scratch file of the platform), which is closed.
inline std::string captured(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, got);
  std::fclose(file);
  return text;
}

class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) { SetEnvironmentVariableA(name, value.c_str()); }
  ~Environment() { SetEnvironmentVariableA(name_, nullptr); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
};
