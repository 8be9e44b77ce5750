// Archives of every ending of the entry table.
#include "pak.h"
#include "seeds.h"

namespace {

// The first four seeds share the same members, so they differ only in how the entry table ends.
void make(const SeedSet& seeds) {
  const std::vector<PakMember> three = {{"ALGAE.CPS", "abc"}, {"B.VOC", "defgh"}, {"C", "x"}};
  seeds.add("empty-name", pakArchive(three, PakEnding::EmptyName));
  seeds.add("end-is-size", pakArchive(three, PakEnding::Size));
  seeds.add("end-zero", pakArchive(three, PakEnding::Zero, "tail"));
  seeds.add("end-beyond", pakArchive(three, PakEnding::Beyond));
  seeds.add("one-member", pakArchive({{"ONE.DAT", std::string(40, 'z')}}, PakEnding::Size));
  // Four bytes of offset and an empty name make 5 bytes, so the offset equals the file's own
  // length.
  seeds.add("no-entries", ByteWriter().u32le(5).u8(0));
}

const SeedRegistrar registrar("bundlepeek", make);

}  // namespace
