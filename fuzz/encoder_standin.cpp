// Stands in for the process helper in the harnesses, so that a tool's whole
// run goes on in-process: instead of starting an encoder, it writes the
// output file named on the encoder's command line, as an encoder would.
// All three operations of the helper are here, so that none of the real
// ones is linked.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "support/jobs/process.h"

namespace {

// lame names its output last; oggenc and flac after "--output=" or "-o".
std::string outputOf(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].rfind("--output=", 0) == 0) return args[i].substr(9);
    if (args[i] == "-o" && i + 1 < args.size()) return args[i + 1];
  }
  if (!args.empty() && args[0] == "lame" && args.size() >= 3) return args.back();
  return "";
}

int encode(const std::vector<std::string>& args) {
  const std::string output = outputOf(args);
  if (output.empty()) return 0;
  FILE* file = std::fopen(output.c_str(), "wb");
  if (!file) return 1;
  const std::string encoded = args[0] + " output";
  std::fwrite(encoded.data(), 1, encoded.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

ProgramEnd runProgram(const std::vector<std::string>& args, const std::string&) {
  std::fflush(stdout);
  return ProgramEnd{ProgramEnd::Exited, encode(args)};
}

ProgramEnd runQuietProgram(const std::vector<std::string>& args, const std::string& input) {
  return runProgram(args, input);
}

// A started program has done its work by the time it is collected.
int startProgram(const std::vector<std::string>& args, int, int, const std::string&, const std::string&) {
  static std::atomic<int> nextPid{1};
  return encode(args) == 0 ? nextPid++ : -1;
}

bool collectProgram(int, bool, ProgramEnd& end) {
  end = ProgramEnd{};
  return true;
}
