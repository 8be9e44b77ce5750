// uncrunch on a crunched file of fuzzed bytes.
#include "harness.h"

int uncrunch_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::writeFile("packed", data, size);
    fuzzing::callMain(uncrunch_main, {"uncrunch", "packed"});
  });
  return 0;
}
