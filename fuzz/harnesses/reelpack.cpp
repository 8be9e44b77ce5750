// reelpack on an animation of fuzzed bytes. The first byte chooses whether
// an index file stands beside it (bit 0); the rest is the animation. With
// an index the frames are only recompressed; without one their audio is
// also taken out, decoded, mixed and handed to the encoder stand-in.
#include <string>

#include "harness.h"

int reelpack_main(int argc, char** argv);

// The track files and the WAV of a run cut short belong to its animation,
// which goes as the run's end unwinds main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool withIndex = data[0] & 1;
  fuzzing::run([&] {
    fuzzing::makeDirectory("in");
    fuzzing::makeDirectory("out");
    fuzzing::writeFile("in/anim.san", data + 1, size - 1);
    if (withIndex) fuzzing::writeFile("in/anim.flu", std::string(1024, '\0'));
    fuzzing::callMain(reelpack_main, {"reelpack", "anim.san", "in", "out"});
  });
  return 0;
}
