// Game archives (.PAK): the entry table of offsets and names, then the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

struct PakMember {
  std::string name;
  std::string data;
};

// What follows the last name of the table: its real end offset and an empty
// name, or a stored end offset of the archive's size, of 0, or past the end.
enum class PakEnding { EmptyName, Size, Zero, Beyond };

// Position of the end offset stored after the name of member i.
inline size_t pakEndOffsetAt(const std::vector<PakMember>& members, size_t i) {
  size_t at = 4;
  for (size_t j = 0; j <= i; ++j) at += members[j].name.size() + 1 + (j < i ? 4 : 0);
  return at;
}

// The entry table for `members`, their data in order, then `tail`.
inline std::string pakArchive(const std::vector<PakMember>& members, PakEnding ending, const std::string& tail = "") {
  size_t tableSize = 4 + (ending == PakEnding::EmptyName ? 1 : 0);
  for (const PakMember& m : members) tableSize += m.name.size() + 1 + 4;
  std::string data;
  for (const PakMember& m : members) data += m.data;
  const uint32_t total = static_cast<uint32_t>(tableSize + data.size() + tail.size());

  ByteWriter w;
  uint32_t offset = static_cast<uint32_t>(tableSize);
  w.u32le(offset);
  for (size_t i = 0; i < members.size(); ++i) {
    offset += static_cast<uint32_t>(members[i].data.size());
    uint32_t end = offset;
    if (i + 1 == members.size()) {
      end = ending == PakEnding::Size     ? total
            : ending == PakEnding::Zero   ? 0
            : ending == PakEnding::Beyond ? total + 1
                                          : end;
    }
    w.raw(members[i].name).u8(0).u32le(end);
  }
  if (ending == PakEnding::EmptyName) w.u8(0);
  return w.raw(data).raw(tail);
}
