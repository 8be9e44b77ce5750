// Resources of the CD track image of every type, each after the three bytes
// that give the harness the table record's type and length.
#include "disc_image.h"
#include "seeds.h"

namespace {

std::string entry(uint8_t type, uint16_t tableLength, const std::string& image) {
  return ByteWriter().u8(type).u16le(tableLength).raw(image);
}

void make(const SeedSet& seeds) {
  const std::string body = "script body bytes";
  seeds.add("globdata", entry(0, 5 + 8, discResource(0x11, "globdata")));
  seeds.add("script", entry(2, static_cast<uint16_t>(5 + body.size()), discResource(0x02, body)));
  seeds.add("costume-wrong-length", entry(3, 40, discResource(0x03, "costume")));
  const std::string room = roomResource(roomChunk(11, "enter") + boxChunk("box!") + roomChunk(10, "skipped") +
                                        roomChunk(16, "ls") + roomChunk(13, "object image"));
  seeds.add("room", entry(1, static_cast<uint16_t>(room.size()), room));
  seeds.add("room-cut", entry(1, 60, roomResource(roomChunk(12, "exit")).substr(0, 12)));
  seeds.add("charset", entry(4, 12, "charset data"));
  seeds.add("sound", entry(5, 4, "snd!"));
  seeds.add("unknown-type", entry(7, 4, "????"));
}

const SeedRegistrar registrar("discrip", make);

}  // namespace
