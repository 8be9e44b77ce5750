// Resource files with WAVE, XMIDI, Ogg and unknown records.
#include <string>
#include <vector>

#include "bytes.h"
#include "seeds.h"

namespace {

// The records back to back, then their table and the trailer.
std::string resourceFile(const std::vector<std::string>& records) {
  ByteWriter w;
  for (const std::string& r : records) w.raw(r);
  const uint32_t table = static_cast<uint32_t>(w.size());
  uint32_t offset = 0;
  for (const std::string& r : records) {
    w.u32le(offset).u32le(static_cast<uint32_t>(r.size()));
    offset += static_cast<uint32_t>(r.size());
  }
  return w.u32le(table).u32le(static_cast<uint32_t>(records.size()));
}

void make(const SeedSet& seeds) {
  const std::string wave = ByteWriter().tag("RIFF").u32le(12).tag("WAVE").tag("data").u32le(0);
  seeds.add("kinds", resourceFile({wave, "FORMxmidi", "OggS....", "other"}));
  seeds.add("no-records", resourceFile({}));
}

const SeedRegistrar registrar("respack", make);

}  // namespace
