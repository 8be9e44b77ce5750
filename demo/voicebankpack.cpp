// Voice banks for the voicebankpack demo: a single file with VOC and WAVE
// samples (one entry a duplicate of the next), and a mac bank of an index
// and two data files.
#include <cmath>

#include "bytes.h"
#include "wave.h"
#include "samples.h"

namespace {

// An 8-bit unsigned tone at 11025 Hz (rate code 0xA6) in a VOC file.
std::string vocTone(double hz, uint32_t samples) {
  ByteWriter w;
  w.raw("Creative Voice File\x1a").u16le(26).u16le(0x010A).u16le(0x1129);
  w.u8(1).u24le(samples + 2).u8(0xA6).u8(0);
  for (uint32_t k = 0; k < samples; ++k) w.u8(static_cast<uint32_t>(128 + 90 * std::sin(2 * M_PI * hz * k / 11025)));
  w.u8(0);
  return w;
}

// A 16-bit mono tone at 22050 Hz in a WAVE file.
std::string waveTone(double hz, uint32_t samples) { return monoWave16(sineTone(hz, 22050, samples, 9000)); }

void makeBanks(const std::string& dir) {
  const std::string first = vocTone(440, 11025);
  const std::string second = waveTone(660, 11025);
  const uint32_t table = 4 * 4;
  ByteWriter bank;
  bank.u32le(0).u32le(table).u32le(table).u32le(table + static_cast<uint32_t>(first.size()));
  bank.raw(first).raw(second);
  writeSample(dir, "speech.voc", bank);

  const std::string third = vocTone(550, 5512);
  ByteWriter index;
  index.u16be(1).u32be(0).u16be(2).u32be(0).u16be(2).u32be(static_cast<uint32_t>(second.size()));
  index.u16be(0).u32be(0);  // the last record gets no entry
  writeSample(dir, "mac/voices.idx", index);
  writeSample(dir, "mac/voices1.dat", first);
  writeSample(dir, "mac/voices2.dat", second + third);
}

const SampleRegistrar registrar("voicebankpack", makeBanks);

}  // namespace
