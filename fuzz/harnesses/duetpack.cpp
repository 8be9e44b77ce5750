// duetpack's speech pass on a cluster of fuzzed bytes as the first CD's
// cluster, encoded to MP3 through the encoder stand-in.
#include "harness.h"

int duetpack_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::makeDirectory("SPEECH");
    fuzzing::writeFile("SPEECH/SPEECH1.CLU", data, size);
    fuzzing::callMain(duetpack_main, {"duetpack", "--speech-only"});
  });
  return 0;
}
