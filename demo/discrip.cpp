// A CD track image for the discrip demo: the global data, the character set
// and three rooms at their places, with the CRC-32 of the supported track.
#include "crc32_patch.h"
#include "disc_image.h"
#include "placed.h"
#include "samples.h"

namespace {

std::string room(uint16_t length, const std::string& chunks) {
  return roomResource(chunks + roomChunk(11, fillerData(length, chunks)));
}

void makeTrack(const std::string& dir) {
  std::string charset(1156, '\0');
  for (size_t i = 0; i < charset.size(); ++i) charset[i] = static_cast<char>(i % 8 == 0 ? 0 : 0x3C);
  std::string image = placed({
      {0x659D, charset},
      {0x12000, discResource(0x11, std::string(4002, '\x01'))},
      {0x15000, room(0x3DC8, boxChunk("box") + roomChunk(13, "object image") + roomChunk(10, "skipped"))},
      {0x37800, room(0x7C1D, roomChunk(16, "local script"))},
      {0x5B800, room(0x827F, roomChunk(15, "local script"))},
  });
  image.resize(0x64000);
  forceCrc32(image, 0x100, 0x29EED3C5);
  writeSample(dir, "track2.iso", image);
}

const SampleRegistrar registrar("discrip", makeTrack);

}  // namespace
