// voicebankpack on a voice bank of fuzzed bytes, encoded to MP3 through the
// encoder stand-in. With the first byte odd the rest is a "mac" bank: the
// same bytes stand as the index and as the first two data files.
#include "harness.h"

int voicebankpack_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool mac = data[0] & 1;
  fuzzing::run([&] {
    if (mac) {
      for (const char* name : {"voices.idx", "voices0.dat", "voices1.dat"}) {
        fuzzing::writeFile(name, data + 1, size - 1);
      }
      fuzzing::callMain(voicebankpack_main, {"voicebankpack", "--mp3", "mac"});
    } else {
      fuzzing::writeFile("simon.voc", data + 1, size - 1);
      fuzzing::callMain(voicebankpack_main, {"voicebankpack", "--mp3", "simon.voc"});
    }
  });
  return 0;
}
