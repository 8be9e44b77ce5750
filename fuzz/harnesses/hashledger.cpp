// hashledger on a digest list of fuzzed text, in both output modes.
#include <cstdio>

#include "harness.h"

int hashledger_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* mode : {"--c++", "--php"}) {
    fuzzing::run([&] {
      fuzzing::writeFile("list.txt", data, size);
      // Standard input keeps its descriptor 0, so the run opens nothing new.
      if (!std::freopen("list.txt", "rb", stdin)) fuzzing::harnessFailure("cannot read the list as standard input");
      fuzzing::callMain(hashledger_main, {"hashledger", mode});
    });
  }
  return 0;
}
