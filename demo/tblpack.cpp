// A queen.tbl and a data file of the edition whose data file has 1915913
// bytes: two sounds, a room and an entry with ".sb" in small letters.
#include <cmath>

#include "bytes.h"
#include "samples.h"

namespace {

constexpr uint32_t kDataFileSize = 1915913;
constexpr uint32_t kDirectoryOffset = 1062968;

// A sound entry: a 110-byte header, then 8-bit unsigned samples at 11025 Hz.
std::string sound(double hz, uint32_t samples) {
  std::string bytes(110, '\0');
  for (uint32_t k = 0; k < samples; ++k) {
    bytes += static_cast<char>(128 + static_cast<int>(90 * std::sin(2 * M_PI * hz * k / 11025)));
  }
  return bytes;
}

void makeGameFiles(const std::string& dir) {
  struct Entry {
    const char* name;
    std::string bytes;
  };
  const Entry entries[] = {
      {"INTRO.SB", sound(440, 11025)},
      {"ROOM1.LUM", std::string(300, 'r')},
      {"NOTES.sb", "not a sound: small letters"},
      {"OUTRO.SB", sound(660, 5512)},
  };
  std::string data;
  ByteWriter tbl;
  tbl.tag("QTBL").u32be(1).zeros(kDirectoryOffset - 8).u16be(4);
  for (const Entry& e : entries) {
    const std::string name = std::string(e.name) + std::string(12 - std::string(e.name).size(), '\0');
    tbl.raw(name).u8(0).u32be(static_cast<uint32_t>(data.size())).u32be(static_cast<uint32_t>(e.bytes.size()));
    data += e.bytes;
  }
  data.resize(kDataFileSize);  // the edition is told by the exact size
  writeSample(dir, "queen.tbl", tbl);
  writeSample(dir, "queen.1", data);
}

const SampleRegistrar registrar("tblpack", makeGameFiles);

}  // namespace
