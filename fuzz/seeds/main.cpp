// fuzz-seeds <dir> [harness...]: writes the seed corpus of every harness
// (or of those named) into <dir>/<harness>/.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "seeds.h"

namespace {

// The map is built on the first call, so registrars in other source files can fill it during
// static initialization, in whatever order they run. By the time main walks it, those linked in
// are present, sorted by harness name.
std::map<std::string, SeedMaker>& makers() {
  static std::map<std::string, SeedMaker> registered;
  return registered;
}

}  // namespace

SeedRegistrar::SeedRegistrar(const char* harness, SeedMaker maker) { makers()[harness] = maker; }

void SeedSet::add(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out a buffered write error here; a failed open is caught by the same test.
  if (!out.flush()) {
    std::fprintf(stderr, "fuzz-seeds: cannot write %s/%s\n", dir_.c_str(), name.c_str());
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <dir> [harness...]\n", argv[0]);
    return 2;
  }
  for (const auto& [harness, maker] : makers()) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || harness == argv[i];
    if (!wanted) continue;
    const std::string dir = std::string(argv[1]) + "/" + harness;
    // Clearing the directory first keeps seeds since renamed or dropped out of the corpus.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    maker(SeedSet(dir));
  }
  return 0;
}
