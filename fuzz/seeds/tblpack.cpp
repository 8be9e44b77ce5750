// Directories with sound, plain and patched entries, in the harness's
// layout: LE directory length, the directory, then the data file.
#include <string>
#include <vector>

#include "bytes.h"
#include "seeds.h"

namespace {

struct Entry {
  std::string name;  // up to 12 bytes
  std::string data;
};

std::string seed(const std::vector<Entry>& entries) {
  ByteWriter directory;
  directory.u16be(static_cast<uint32_t>(entries.size()));
  uint32_t offset = 0;
  std::string data;
  for (const Entry& e : entries) {
    directory.raw(e.name).zeros(12 - e.name.size()).u8(0x5A).u32be(offset).u32be(static_cast<uint32_t>(e.data.size()));
    offset += static_cast<uint32_t>(e.data.size());
    data += e.data;
  }
  return ByteWriter().u16le(static_cast<uint32_t>(directory.size())).raw(directory).raw(data);
}

void make(const SeedSet& seeds) {
  seeds.add("entries", seed({{"INTRO.SB", std::string(110, 'H') + "samples"},
                             {"ROOM1.DAT", "room data"},
                             {"CHIEF1.DOG", "dog"},
                             {"SHORT.SB", "header"}}));
  seeds.add("no-entries", seed({}));
}

const SeedRegistrar registrar("tblpack", make);

}  // namespace
