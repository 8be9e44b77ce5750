// demo-samples <tool> <dir>: writes the sample game files of one tool's demo.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "samples.h"

namespace {

// The registrars are globals in other source files, whose order of construction is not fixed. A
// static inside the function is built on first use, so the map exists whichever registrar runs
// first.
std::map<std::string, SampleMaker>& makers() {
  static std::map<std::string, SampleMaker> all;
  return all;
}

}  // namespace

SampleRegistrar::SampleRegistrar(const char* name, SampleMaker maker) { makers()[name] = maker; }

void writeSample(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(dir) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

int main(int argc, char** argv) {
  // The name is checked with count first, since indexing the map with an unknown name would insert
  // a null maker.
  if (argc != 3 || makers().count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: demo-samples <tool> <dir>; tools:");
    for (const auto& [name, maker] : makers()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  makers()[argv[1]](argv[2]);
  return 0;
}
