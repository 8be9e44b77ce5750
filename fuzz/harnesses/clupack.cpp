// clupack on a cluster of fuzzed bytes, converted to FLAC through the
// encoder stand-in.
#include "harness.h"

int clupack_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::writeFile("speech.clu", data, size);
    fuzzing::callMain(clupack_main, {"clupack", "--flac", "speech.clu"});
  });
  return 0;
}
