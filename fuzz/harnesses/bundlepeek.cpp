// bundlepeek on an archive of fuzzed bytes: listing, then extraction of
// every entry, as the tool runs them.
#include "harness.h"

int bundlepeek_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* mode : {"-l", "-x"}) {
    fuzzing::run([&] {
      fuzzing::writeFile("A_E.PAK", data, size);
      fuzzing::callMain(bundlepeek_main, {"bundlepeek", "A_E.PAK", mode});
    });
  }
  return 0;
}
