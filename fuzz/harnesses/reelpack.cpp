// reelpack on an animation of fuzzed bytes. The first byte chooses whether
// an index file stands beside it (bit 0); the rest is the animation. With
// an index the frames are only recompressed; without one their audio is
// also taken out, decoded, mixed and handed to the encoder stand-in.
#include <string>

#include "harness.h"
#include "tools/reelpack/tracks.h"
#include "tools/reelpack/wav.h"

int reelpack_main(int argc, char** argv);

namespace {

// The track files and the WAV of a run cut short stay open in the tool's
// tables until its next run; here they are closed with the run.
struct TrackTables {
  ~TrackTables() {
    reel::resetAudioTracks();
    reel::resetWavOutput();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool withIndex = data[0] & 1;
  fuzzing::run([&] {
    const TrackTables tables;
    fuzzing::makeDirectory("in");
    fuzzing::makeDirectory("out");
    fuzzing::writeFile("in/anim.san", data + 1, size - 1);
    if (withIndex) fuzzing::writeFile("in/anim.flu", std::string(1024, '\0'));
    fuzzing::callMain(reelpack_main, {"reelpack", "anim.san", "in", "out"});
  });
  return 0;
}
