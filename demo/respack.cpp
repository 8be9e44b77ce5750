// A resource file with a WAVE sound, an XMIDI song, an Ogg stream and an
// unknown record, for the respack demo.
#include <cmath>

#include "bytes.h"
#include "samples.h"

namespace {

// Half a second of a 440 Hz tone, 16-bit mono at 22050 Hz.
std::string toneWave() {
  const uint32_t samples = 11025;
  ByteWriter w;
  w.tag("RIFF").u32le(2 * samples + 36).tag("WAVE").tag("fmt ").u32le(16).u16le(1).u16le(1);
  w.u32le(22050).u32le(44100).u16le(2).u16le(16).tag("data").u32le(2 * samples);
  for (uint32_t k = 0; k < samples; ++k) {
    w.u16le(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * k / 22050))));
  }
  return w;
}

void makeResourceFile(const std::string& dir) {
  const std::string records[] = {
      toneWave(),
      ByteWriter().tag("FORM").u32be(4).tag("XDIR").str(),
      ByteWriter().tag("OggS").zeros(24).str(),
      "plain text record",
  };
  ByteWriter file;
  file.raw("resource header");  // covered by no record: left out of out.res
  ByteWriter table;
  for (const std::string& record : records) {
    table.u32le(static_cast<uint32_t>(file.size())).u32le(static_cast<uint32_t>(record.size()));
    file.raw(record);
  }
  const uint32_t tableOffset = static_cast<uint32_t>(file.size());
  file.raw(table).u32le(tableOffset).u32le(4);
  writeSample(dir, "sample.res", file);
}

const SampleRegistrar registrar("respack", makeResourceFile);

}  // namespace
