// Voice banks of VOC and WAVE samples: a single file with its offset table
// (first byte 0) and a "mac" index whose records point into the same bytes
// (first byte 1).
#include <string>
#include <vector>

#include "bytes.h"
#include "seeds.h"

namespace {

// A VOC file: the 26-byte header, one sound-data block of 8-bit samples
// (its length counts the rate and compression bytes), the terminator.
std::string vocFile(const std::string& samples, uint8_t rate) {
  ByteWriter w;
  w.raw(std::string("Creative Voice File\x1a", 20)).u16le(26).u16le(0x010A).u16le(0x1129);
  w.u8(1).u24le(static_cast<uint32_t>(samples.size() + 2)).u8(rate).u8(0).raw(samples).u8(0);
  return w;
}

std::string waveFile(const std::string& body) {
  return ByteWriter().tag("RIFF").u32le(static_cast<uint32_t>(body.size())).raw(body);
}

// Entry 0, then one entry per sample, the samples after the table.
std::string singleBank(const std::vector<std::string>& samples) {
  ByteWriter w;
  uint32_t offset = 4 * static_cast<uint32_t>(samples.size() + 1);
  w.u32le(0);
  for (const std::string& s : samples) {
    w.u32le(offset);
    offset += static_cast<uint32_t>(s.size());
  }
  for (const std::string& s : samples) w.raw(s);
  return w;
}

void make(const SeedSet& seeds) {
  const std::string voc = vocFile("samples of sound", 0xA6);
  const std::string wav = waveFile("WAVEfmt data....");
  seeds.add("single", std::string(1, 0) + singleBank({voc, wav, vocFile("odd rate", 0x90)}));
  // Records (file, position) of entries 1 to 3 and a fourth that gets no
  // entry; the sample lies in the same bytes, after the records, and its
  // own bytes read as records that point nowhere.
  const uint32_t sampleAt = 4 * 6;
  ByteWriter index;
  index.u16be(0).u32be(sampleAt).u16be(0).u32be(sampleAt).u16be(1).u32be(sampleAt).u16be(0).u32be(0);
  seeds.add("mac", std::string(1, 1) + index.str() + voc);
}

const SeedRegistrar registrar("voicebankpack", make);

}  // namespace
