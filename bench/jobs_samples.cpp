// Sample inputs for the --jobs benchmark: a speech cluster and a voice bank
// of `count` two-second sounds (or sounds of the seconds given), each a tone of its own pitch with a little
// noise, so that the encoders have real work to do.
//   jobs_samples <dir> <count> [seconds]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bytes.h"
#include "save_file.h"

namespace {

constexpr uint32_t kClusterRate = 22050;
constexpr uint32_t kBankRate = 11025;

double tone(uint32_t sound, uint32_t k, uint32_t rate, uint32_t& noise) {
  noise = noise * 1103515245u + 12345u;
  const double hz = 180.0 + 37.0 * (sound % 23);
  return std::sin(2 * M_PI * hz * k / rate) * (0.6 + 0.3 * std::sin(2 * M_PI * k / rate)) +
         0.05 * (static_cast<double>(noise >> 16 & 0x7FFF) / 0x4000 - 1);
}

// Delta codes that follow the 16-bit tone as closely as the code allows.
std::string clusterSound(uint32_t sound, uint32_t samples) {
  uint32_t noise = sound;
  ByteWriter w;
  w.u16le(0);
  int previous = 0;
  for (uint32_t k = 1; k < samples; ++k) {
    int diff = static_cast<int>(12000 * tone(sound, k, kClusterRate, noise)) - previous;
    const bool negative = diff < 0;
    diff = negative ? -diff : diff;
    int shift = 0;
    while ((diff >> shift) > 7) ++shift;
    const int magnitude = diff >> shift;
    w.u8(static_cast<uint32_t>(shift << 4 | (negative ? 8 : 0) | magnitude));
    previous += negative ? -(magnitude << shift) : magnitude << shift;
  }
  return w;
}

// A VOC file of one 8-bit unsigned sound-data block at 11025 Hz.
std::string bankSound(uint32_t sound, uint32_t samples) {
  uint32_t noise = sound;
  ByteWriter w;
  w.raw("Creative Voice File\x1a").u16le(26).u16le(0x010A).u16le(0x1129);
  w.u8(1).u24le(samples + 2).u8(0xA6).u8(0);
  for (uint32_t k = 0; k < samples; ++k) w.u8(static_cast<uint32_t>(128 + 100 * tone(sound, k, kBankRate, noise)));
  return w.u8(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: jobs_samples <dir> <count> [seconds]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const uint32_t count = static_cast<uint32_t>(std::atoi(argv[2]));
  const uint32_t seconds = argc == 4 ? static_cast<uint32_t>(std::atoi(argv[3])) : 2;

  std::vector<std::string> sounds;
  for (uint32_t i = 0; i < count; ++i) sounds.push_back(clusterSound(i, seconds * kClusterRate));
  ByteWriter cluster;
  cluster.u32le(count).u32be(0xFFF0FFF0);
  uint32_t offset = 8 + 8 * count;
  for (const std::string& s : sounds) {
    cluster.u32le(offset).u32le(static_cast<uint32_t>(s.size() - 1));
    offset += static_cast<uint32_t>(s.size());
  }
  for (const std::string& s : sounds) cluster.raw(s);
  saveFile(dir + "/speech.clu", cluster);

  // Entry 0 is unused; entry k holds the position of sample k.
  sounds.clear();
  for (uint32_t i = 0; i < count; ++i) sounds.push_back(bankSound(i, seconds * kBankRate));
  ByteWriter bank;
  bank.u32le(0);
  uint32_t position = 4 * (count + 1);
  for (const std::string& s : sounds) {
    bank.u32le(position);
    position += static_cast<uint32_t>(s.size());
  }
  for (const std::string& s : sounds) bank.raw(s);
  saveFile(dir + "/speech.voc", bank);
  return 0;
}
