// Recognises the game's data file: a size of a known edition, and beside it
// a queen.tbl of the right tag and version whose directory for that edition
// lies inside it, addresses only data inside the data file and names at
// least one sound.
#include "datafile.h"
#include "recognise/recogniser.h"

namespace {

const Kind kDataFile = {"data-file", "a data file with its queen.tbl", "tblpack", "--mp3"};

bool recogniseDataFile(const Probe& file, Claim& claim) {
  const Edition* edition = editionOfSize(file.size());
  if (!edition || file.name() == kTableFile) return false;
  const Probe table(file.besides(kTableFile));
  const ByteReader head = table.head();
  if (!table.ok() || !head.contains(0, 8) || head.u32be(0) != kTag || head.u32be(4) != 1) return false;
  std::vector<uint8_t> bytes;
  if (!table.read(edition->directoryOffset, 2, bytes)) return false;
  const uint64_t count = ByteReader(bytes).u16be(0);
  if (count == 0 || !table.read(edition->directoryOffset + 2, kEntrySize * count, bytes)) return false;
  const ByteReader entries(bytes);
  bool sounds = false;
  for (uint64_t k = 0; k < count; ++k) {
    const DirectoryEntry entry = directoryEntryAt(entries, k);
    if (uint64_t{entry.offset} + entry.size > file.size()) return false;
    if (isSound(entry)) {
      if (entry.size < kSoundHeaderSize) return false;
      sounds = true;
    }
  }
  if (!sounds) return false;
  claim = claimInFolder(kDataFile, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kDataFileRecogniser = {kDataFile, recogniseDataFile};
