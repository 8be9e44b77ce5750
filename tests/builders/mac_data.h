// Macintosh data files: a header (BE offset and length of the record area),
// the members' data, and 40-byte records of offset, size and 32-byte name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

struct MacMember {
  std::string name;  // up to 32 bytes, padded with NUL bytes
  std::string data;
};

inline ByteWriter& macRecord(ByteWriter& w, uint32_t offset, uint32_t size, const std::string& name) {
  return w.u32be(offset).u32be(size).raw(name).zeros(32 - name.size());
}

// Header, the members' data, then the record area, which ends the file.
inline std::string macDataFile(const std::vector<MacMember>& members) {
  ByteWriter data;
  for (const MacMember& m : members) data.raw(m.data);
  const uint32_t recordsAt = 8 + static_cast<uint32_t>(data.size());
  ByteWriter w;
  w.u32be(recordsAt).u32be(40 * static_cast<uint32_t>(members.size())).raw(data);
  uint32_t offset = 8;
  for (const MacMember& m : members) {
    macRecord(w, offset, static_cast<uint32_t>(m.data.size()), m.name);
    offset += static_cast<uint32_t>(m.data.size());
  }
  return w;
}
