// A small Macintosh data file of three members for the macunfold demo.
#include <string>
#include <vector>

#include "bytes.h"
#include "samples.h"

namespace {

void makeDataFile(const std::string& dir) {
  const std::vector<std::pair<std::string, std::string>> members = {
      {"README.TXT", "Members of a Macintosh data file, saved by macunfold.\n"},
      {"Monster.Sou", std::string(200, '\x80')},
      {"ROOM01.LFL", std::string(120, '\x69')},
  };
  ByteWriter data;
  for (const auto& [name, bytes] : members) data.raw(bytes);
  // Header, member data, then the record area.
  ByteWriter w;
  w.u32be(8 + static_cast<uint32_t>(data.size())).u32be(40 * static_cast<uint32_t>(members.size())).raw(data);
  uint32_t offset = 8;
  for (const auto& [name, bytes] : members) {
    w.u32be(offset).u32be(static_cast<uint32_t>(bytes.size())).raw(name).zeros(32 - name.size());
    offset += static_cast<uint32_t>(bytes.size());
  }
  writeSample(dir, "Sam & Max Demo Data", w);
}

const SampleRegistrar registrar("macunfold", makeDataFile);

}  // namespace
