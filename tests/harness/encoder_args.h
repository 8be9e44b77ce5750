// What the encoder stand-ins read of their command line: the output file it
// names and the input file, and the bytes of a file.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// lame names its output last; oggenc and flac after "--output=" or "-o".
inline std::string outputOf(const std::string& name, const std::vector<std::string>& args) {
  if (name == "lame") return args.empty() ? "" : args.back();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--output=", 0) == 0) return args[i].substr(9);
    if (args[i] == "-o" && i + 1 < args.size()) return args[i + 1];
  }
  return "";
}

// The input is the first argument naming an existing file that is not the output.
inline size_t inputIndexOf(const std::vector<std::string>& args, const std::string& output) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != output && isRegularFile(args[i])) return i;
  }
  return args.size();
}

inline std::string inputOf(const std::vector<std::string>& args, const std::string& output) {
  const size_t i = inputIndexOf(args, output);
  return i < args.size() ? args[i] : "";
}
