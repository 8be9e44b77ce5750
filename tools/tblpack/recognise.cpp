// Recognises the game's data file: a size of a known edition, and beside it
// a queen.tbl of the right tag and version whose directory for that edition
// lies inside it, addresses only data inside the data file and names at
// least one sound.
#include <cstring>

#include "editions.h"
#include "recognise/recogniser.h"

namespace {

const Kind kDataFile = {"data-file", "a data file with its queen.tbl", "tblpack", "--mp3"};

// queen.tbl: "QTBL", a BE version 1, then per edition a BE 16-bit count and
// entries of a 12-byte name, a carried byte, a BE offset and a BE size.
constexpr uint64_t kEntry = 21;
constexpr uint32_t kSoundHeader = 110;

bool recogniseDataFile(const Probe& file, Claim& claim) {
  const Edition* edition = editionOfSize(file.size());
  if (!edition || file.name() == "queen.tbl") return false;
  const Probe table(file.besides("queen.tbl"));
  const ByteReader head = table.head();
  if (!table.ok() || !head.contains(0, 8) || std::memcmp(head.data(), "QTBL", 4) != 0 || head.u32be(4) != 1) {
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!table.read(edition->directoryOffset, 2, bytes)) return false;
  const uint64_t count = ByteReader(bytes).u16be(0);
  if (count == 0 || !table.read(edition->directoryOffset + 2, kEntry * count, bytes)) return false;
  const ByteReader entries(bytes);
  bool sounds = false;
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t offset = entries.u32be(kEntry * k + 13);
    const uint64_t size = entries.u32be(kEntry * k + 17);
    if (offset + size > file.size()) return false;
    char name[13] = {};
    std::memcpy(name, entries.sub(kEntry * k, 12).data(), 12);
    if (std::strstr(name, ".SB")) {
      if (size < kSoundHeader) return false;
      sounds = true;
    }
  }
  if (!sounds) return false;
  claim = claimInFolder(kDataFile, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kDataFileRecogniser = {kDataFile, recogniseDataFile};
