// A small game archive of three entries for the bundlepeek demo.
#include <string>
#include <vector>

#include "bytes.h"
#include "samples.h"

namespace {

void makeArchive(const std::string& dir) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"ALGAE.CPS", std::string(300, '\x11')},
      {"INTRO.VOC", "Creative Voice File\x1a" + std::string(80, '\x80')},
      {"README.TXT", "Entries of a game archive, listed and extracted by bundlepeek.\n"},
  };
  uint32_t offset = 4 + 1;
  for (const auto& [name, data] : entries) offset += static_cast<uint32_t>(name.size() + 1 + 4);
  ByteWriter w;
  w.u32le(offset);
  for (const auto& [name, data] : entries) {
    offset += static_cast<uint32_t>(data.size());
    w.raw(name).u8(0).u32le(offset);
  }
  w.u8(0);  // the empty name that ends the table
  for (const auto& [name, data] : entries) w.raw(data);
  writeSample(dir, "A_E.PAK", w);
}

const SampleRegistrar registrar("bundlepeek", makeArchive);

}  // namespace
