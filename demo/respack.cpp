// A resource file with a WAVE sound, an XMIDI song, an Ogg stream and an
// unknown record, for the respack demo.
#include <cmath>

#include "bytes.h"
#include "wave.h"
#include "samples.h"

namespace {

// Half a second of a 440 Hz tone, 16-bit mono at 22050 Hz.
std::string toneWave() { return monoWave16(sineTone(440, 22050, 11025, 8000)); }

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
