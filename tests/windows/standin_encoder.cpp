// A stand-in for lame, oggenc and flac in standard C++ alone, so that the
// same source runs as a Linux program and as a Windows one: installed under
// the three names, it writes "<name>(" + input bytes + ")" under the output
// name its command line gives (oggenc's default: the input's name with .ogg)
// and prints one line, as the fake encoder does.
// STANDIN_ARGS=path appends its arguments to that file, one a line (a line
// feed in one shown as "\n"), so that a test sees what reached it;
// STANDIN_EXIT=n ends it at once with status n; STANDIN_HOLD=path makes it
// write that file and then, until it is ended, count up in path + ".alive"
// every 10 ms, so that a test sees when it runs and whether it still does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string programName(const char* path) {
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

bool isRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

std::string readFile(const std::string& path) {
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return bytes;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, in)) > 0;) bytes.append(piece, got);
  std::fclose(in);
  return bytes;
}

// lame names its output last; oggenc and flac after "--output=" or "-o".
std::string outputOf(const std::string& name, const std::vector<std::string>& args) {
  if (name == "lame") return args.empty() ? "" : args.back();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--output=", 0) == 0) return args[i].substr(9);
    if (args[i] == "-o" && i + 1 < args.size()) return args[i + 1];
  }
  return "";
}

void recordArguments(const char* path, const std::vector<std::string>& args) {
  FILE* out = std::fopen(path, "ab");
  if (!out) return;
  for (const std::string& arg : args) {
    std::string shown;
    for (const char c : arg) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::fprintf(out, "%s\n", shown.c_str());
  }
  std::fclose(out);
}

[[noreturn]] void hold(const std::string& marker) {
  std::fclose(std::fopen(marker.c_str(), "wb"));
  for (unsigned long count = 0;; ++count) {
    if (FILE* alive = std::fopen((marker + ".alive").c_str(), "wb")) {
      std::fprintf(alive, "%lu", count);
      std::fclose(alive);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = programName(argv[0]);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const char* record = std::getenv("STANDIN_ARGS")) recordArguments(record, args);
  if (const char* status = std::getenv("STANDIN_EXIT")) return std::atoi(status);
  if (const char* marker = std::getenv("STANDIN_HOLD")) hold(marker);
  std::string output = outputOf(name, args);
  std::string input;
  for (const std::string& arg : args) {
    if (arg != output && isRegularFile(arg)) {
      input = arg;
      break;
    }
  }
  // oggenc without an output name writes beside its input, .wav made .ogg.
  if (name == "oggenc" && output.empty() && !input.empty()) {
    const size_t slash = input.find_last_of("/\\");
    const size_t dot = input.rfind('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    output = (extension ? input.substr(0, dot) : input) + ".ogg";
  }
  if (output.empty()) {
    std::fprintf(stderr, "stand-in %s: no output file named\n", name.c_str());
    return 1;
  }
  if (name == "flac" && isRegularFile(output)) {
    std::fprintf(stderr, "stand-in flac: output file %s exists\n", output.c_str());
    return 1;
  }
  std::string bytes = input.empty() ? "" : readFile(input);
  if (input.empty() && args.size() >= 2 && args[args.size() - 2] == "-") {  // lame reading standard input
    char piece[4096];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, stdin)) > 0;) bytes.append(piece, got);
    input = "-";
  }
  const std::string content = name + "(" + bytes + ")";
  FILE* out = std::fopen(output.c_str(), "wb");
  if (!out || std::fwrite(content.data(), 1, content.size(), out) != content.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "stand-in %s: cannot write %s\n", name.c_str(), output.c_str());
    return 1;
  }
  std::printf("stand-in %s: %s -> %s\n", name.c_str(), input.c_str(), output.c_str());
  return 0;
}
