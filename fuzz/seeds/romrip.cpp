// Resources of the ROM images of every kind, each after the four bytes
// that give the harness the table record's type, length and release.
#include "bytes.h"
#include "nes_rom.h"
#include "seeds.h"

namespace {

std::string entry(uint8_t type, uint16_t tableLength, uint8_t release, const std::string& resource) {
  return ByteWriter().u8(type).u16le(tableLength).u8(release).raw(resource);
}

std::string sized(uint8_t type, uint8_t release, const std::string& resource) {
  return entry(type, static_cast<uint16_t>(resource.size()), release, resource);
}

void make(const SeedSet& seeds) {
  seeds.add("globdata", sized(1, 0, "global data"));
  const std::string room = ByteWriter().u16le(10).raw("room!!!!");
  seeds.add("room", sized(2, 1, room));
  seeds.add("script-wrong-length", entry(3, 12, 2, room));
  seeds.add("type5", sized(5, 3, "five"));
  seeds.add("pair-type", sized(10, 0, "pair"));
  seeds.add("graphics", sized(6, 0, graphicsOfLength(300)));
  seeds.add("graphics-repeats", sized(7, 1, ByteWriter().u8(1).u8(0x08).u8(0xAB).u8(0x88).raw("12345678")));
  seeds.add("sound-run", sized(4, 2, ByteWriter().u8(2).u8(100).raw("notes").u8(0xFE)));
  seeds.add("sound-commands", sized(4, 3, ByteWriter().u8(1).u8(10).u8(0x05).raw("abcd").u8(0x20).u8(7).u8(0xFF)));
  seeds.add("unknown-type", sized(13, 0, "????"));
}

const SeedRegistrar registrar("romrip", make);

}  // namespace
