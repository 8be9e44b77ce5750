// Running the tools' own code in-process, once per input, under libFuzzer or
// the replay driver.
//
// The tools end through exitProgram; here its handler throws, so that a run
// that a tool ends is unwound like any other and the next input follows.
// Every run happens in one scratch directory, emptied after each input, and
// must leave no file descriptor open behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

// Status of a run that returned instead of ending through exitProgram.
constexpr int kReturned = 1000;

// Runs `body` in the scratch directory. Returns the status given to
// exitProgram, or kReturned. Aborts when the run left a descriptor open.
int runGuarded(void (*body)(void* context), void* context);

template <class Body>
int run(Body&& body) {
  return runGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

// Calls a tool's main under another name (its main.cpp is compiled with
// -Dmain=<tool>_main) with the given arguments; inside run().
using ToolMain = int (*)(int argc, char** argv);
void callMain(ToolMain toolMain, const std::vector<std::string>& args);

// Writes a file in the scratch directory, the current directory inside run().
void writeFile(const std::string& name, const uint8_t* data, size_t size);
void writeFile(const std::string& name, const std::string& bytes);
void makeDirectory(const std::string& name);

// The standard error of the process as it was before a fuzzer or the replay
// driver silenced the tools' output; the harnesses report through it.
[[noreturn]] void harnessFailure(const char* message);

}  // namespace fuzzing

// The libFuzzer entry point that every harness defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
