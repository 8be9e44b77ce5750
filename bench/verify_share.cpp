// The tool's own share of --verify, without the encoders: checks recorded
// sounds one after another as a run with one job does (the real decoder
// started for each, its output compared with the source) and prints the
// processor time of this process alone, the decoders not counted, in ms a
// sound: the median and the least of the rounds.
//   verify_share <mp3|vorbis|flac> <rounds> <list>
// Each line of the list names a WAVE source and its encoded file.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/sound/sound_verify.h"

namespace {

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: verify_share <mp3|vorbis|flac> <rounds> <list>\n");
    return 2;
  }
  const Codec codec = std::strcmp(argv[1], "mp3") == 0 ? Codec::Mp3 : std::strcmp(argv[1], "vorbis") == 0 ? Codec::Vorbis : Codec::Flac;
  const int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<std::pair<std::string, std::string>> sounds;
  std::ifstream list(argv[3]);
  for (std::string source, encoded; list >> source >> encoded;) sounds.emplace_back(source, encoded);
  if (sounds.empty()) {
    std::fprintf(stderr, "verify_share: no sounds in %s\n", argv[3]);
    return 2;
  }
  std::vector<double> perSound;
  for (int round = 0; round < rounds; ++round) {
    const double start = processorSeconds();
    for (const auto& [source, encoded] : sounds) {
      const std::string bad = verifySound(codec, SoundSource{source, false, {}}, encoded);
      if (!bad.empty()) {
        std::fprintf(stderr, "verify_share: %s: %s\n", encoded.c_str(), bad.c_str());
        return 1;
      }
    }
    perSound.push_back(1000 * (processorSeconds() - start) / static_cast<double>(sounds.size()));
  }
  std::sort(perSound.begin(), perSound.end());
  std::printf("%.3f %.3f\n", perSound[perSound.size() / 2], perSound.front());
  return 0;
}
