// WAVE files of each form the reader takes (8, 16 and 24 bits, one and two
// channels, chunks before the format, an extensible format, a data chunk
// that runs to the end), each after the byte that gives the raw layout.
#include "seeds.h"
#include "wave.h"

namespace {

std::string samples16(uint32_t count, uint32_t step) {
  ByteWriter w;
  for (uint32_t k = 0; k < count; ++k) w.u16le(static_cast<uint16_t>(k * step));
  return w;
}

void make(const SeedSet& seeds) {
  seeds.add("mono16", "\x01" + monoWave16(sineTone(440, 11025, 2000, 9000), 11025));
  seeds.add("mono16-at-22050", "\x01" + monoWave16(sineTone(440, 22050, 3000, 9000)));
  seeds.add("stereo16", "\x11" + waveHeader(2, 11025, 16, 4000) + samples16(2000, 97));
  seeds.add("mono8", "\x04" + waveHeader(1, 11025, 8, 1000) + std::string(1000, '\x90'));
  seeds.add("piped", "\x02" + waveHeader(1, 16000, 16, 0x7FFFFFFF) + samples16(500, 301));
  const std::string guidTail = std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  const std::string extensible = ByteWriter()
                                     .tag("fmt ").u32le(40).u16le(0xFFFE).u16le(1).u32le(8000).u32le(24000)
                                     .u16le(3).u16le(24).u16le(22).u16le(24).u32le(4).u16le(1).raw(guidTail)
                                     .tag("LIST").u32le(3).raw("abc").u8(0)
                                     .tag("data").u32le(300).raw(std::string(300, '\x05'));
  seeds.add("extensible24", "\x03" + ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(4 + extensible.size())).tag("WAVE").raw(extensible).str());
}

const SeedRegistrar registrar("pcm", make);

}  // namespace
