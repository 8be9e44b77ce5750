// Seed inputs of the harnesses, built with the tests' own builders: valid
// files of each shape a tool reads, and a few near misses.
#pragma once

#include <string>
#include <utility>

class SeedSet {
 public:
  explicit SeedSet(std::string dir) : dir_(std::move(dir)) {}
  // Writes one seed file under the harness's directory.
  void add(const std::string& name, const std::string& bytes) const;

 private:
  std::string dir_;
};

using SeedMaker = void (*)(const SeedSet& seeds);

// Registers the seeds of one harness; fuzz-seeds <dir> writes each set
// into <dir>/<harness>/.
struct SeedRegistrar {
  SeedRegistrar(const char* harness, SeedMaker maker);
};
