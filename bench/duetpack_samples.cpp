// Sample inputs for the duetpack benchmark: a speech cluster of `count`
// two-second sounds at 11025 Hz (a tone of its own pitch with a little
// noise, packed as literal runs, and a stretch of silence as one repeat),
// and the same sounds unpacked as raw files for the encoders run alone.
//   duetpack_samples <dir> <count>
// writes <dir>/game/SPEECH/SPEECH1.CLU and <dir>/raw/<n>.raw
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "save_file.h"
#include "speech_cluster.h"

namespace {

constexpr uint32_t kRate = 11025;
constexpr uint32_t kVoiced = 2 * kRate - 2000;
constexpr uint32_t kSilent = 2000;
constexpr int kLongestLiteral = 32767;

std::vector<int16_t> sound(uint32_t n) {
  std::vector<int16_t> samples;
  uint32_t noise = n;
  const double hz = 180.0 + 37.0 * (n % 23);
  for (uint32_t k = 0; k < kVoiced; ++k) {
    noise = noise * 1103515245u + 12345u;
    const double v = std::sin(2 * M_PI * hz * k / kRate) * (0.6 + 0.3 * std::sin(2 * M_PI * k / kRate)) +
                     0.05 * (static_cast<double>(noise >> 16 & 0x7FFF) / 0x4000 - 1);
    samples.push_back(static_cast<int16_t>(12000 * v));
  }
  samples.insert(samples.end(), kSilent, 0);
  return samples;
}

std::vector<int> runCode(const std::vector<int16_t>& samples) {
  std::vector<int> code;
  for (size_t k = 0; k < kVoiced; k += kLongestLiteral) {
    const size_t run = std::min<size_t>(kLongestLiteral, kVoiced - k);
    code.push_back(static_cast<int>(run));
    for (size_t i = 0; i < run; ++i) code.push_back(samples[k + i]);
  }
  code.push_back(-static_cast<int>(kSilent));
  code.push_back(0);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: duetpack_samples <dir> <count>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const uint32_t count = static_cast<uint32_t>(std::atoi(argv[2]));
  for (const char* sub : {"/game", "/game/SPEECH", "/raw"}) mkdir((dir + sub).c_str(), 0777);
  std::vector<std::string> packed;
  for (uint32_t n = 0; n < count; ++n) {
    const std::vector<int16_t> samples = sound(n);
    packed.push_back(speech::packed(static_cast<uint32_t>(2 * samples.size()), runCode(samples)));
    ByteWriter raw;
    for (const int16_t s : samples) raw.u16le(static_cast<uint16_t>(s));
    saveFile(dir + "/raw/" + std::to_string(n) + ".raw", raw);
  }
  saveFile(dir + "/game/SPEECH/SPEECH1.CLU", speech::cluster(packed));
  return 0;
}
