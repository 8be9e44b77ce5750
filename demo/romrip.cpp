// A ROM image for the romrip demo: room 1, the first graphics record and the
// global data of the USA release at their places, with that release's
// CRC-32.
#include "bytes.h"
#include "nes_rom.h"
#include "placed.h"
#include "samples.h"

namespace {

void makeRom(const std::string& dir) {
  std::string room = le16(0x0D0C);
  for (uint32_t i = 2; i < 0x0D0C; ++i) room += static_cast<char>(i);
  const std::string global(775, '\x42');
  writeSample(dir, "mm.nes",
              nesRom(16, placed({{0x4001, graphicsOfLength(0x03C9)}, {0x14001, room}, {0x2CA11, global}}), 0x0D9F5BD1));
}

const SampleRegistrar registrar("romrip", makeRom);

}  // namespace
