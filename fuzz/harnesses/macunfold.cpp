// macunfold on a data file of fuzzed bytes.
#include "harness.h"

int macunfold_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::writeFile("Game Data", data, size);
    fuzzing::callMain(macunfold_main, {"macunfold", "Game Data"});
  });
  return 0;
}
