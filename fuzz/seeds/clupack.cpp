// Clusters of delta-coded sounds, one entry empty.
#include <string>
#include <vector>

#include "bytes.h"
#include "seeds.h"

namespace {

// The count, the signature, the index of (offset, sample count) and each
// sound's first sample and delta bytes.
std::string cluster(const std::vector<std::string>& sounds) {
  ByteWriter w;
  w.u32le(static_cast<uint32_t>(sounds.size())).u32be(0xFFF0FFF0);
  uint32_t offset = 8 + 8 * static_cast<uint32_t>(sounds.size());
  for (const std::string& s : sounds) {
    w.u32le(s.empty() ? 0 : offset).u32le(s.empty() ? 0 : static_cast<uint32_t>(s.size() - 1));
    offset += static_cast<uint32_t>(s.size());
  }
  for (const std::string& s : sounds) w.raw(s);
  return w;
}

void make(const SeedSet& seeds) {
  seeds.add("two-sounds", cluster({ByteWriter().u16le(1000).raw("\x11\x29\x7f\x03").str(), "",
                                   ByteWriter().u16le(0x8000).raw("\xf1\xf9").str()}));
  seeds.add("empty", cluster({}));
}

const SeedRegistrar registrar("clupack", make);

}  // namespace
