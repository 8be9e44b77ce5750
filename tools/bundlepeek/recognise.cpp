// Recognises game archives: an entry table of plain, printable names whose
// offsets never go back, whose first offset is where the table ends, and
// whose last entry ends at the end of the archive.
#include <cstring>

#include "recognise/recogniser.h"
#include "support/core/unsafe_names.h"

namespace {

const Kind kArchive = {"archive", "a game archive", "bundlepeek"};

// Tables longer than this are taken for no table.
constexpr uint64_t kMostTable = 1 << 20;
constexpr uint64_t kMostName = 255;

bool printableName(const uint8_t* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (name[i] < 0x20 || name[i] == 0x7F) return false;
  }
  return length <= kMostName && isPlainFileName(std::string(reinterpret_cast<const char*>(name), length));
}

bool recogniseArchive(const Probe& file, Claim& claim) {
  const ByteReader head = file.head();
  if (!head.contains(0, 4)) return false;
  const uint64_t tableEnd = head.u32le(0);
  std::vector<uint8_t> bytes;
  if (tableEnd < 10 || tableEnd > kMostTable || !file.read(0, tableEnd, bytes)) return false;
  const ByteReader table(bytes);
  uint64_t start = tableEnd;
  uint64_t position = 4;
  uint64_t entries = 0;
  for (;;) {
    const void* zero = position < bytes.size() ? std::memchr(bytes.data() + position, 0, bytes.size() - position) : nullptr;
    if (!zero) return false;
    const uint64_t length = static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - bytes.data()) - position;
    if (length == 0) {
      // An empty name ends the table: the data begins right after it.
      if (position + 1 != tableEnd) return false;
      break;
    }
    if (!printableName(bytes.data() + position, length) || !table.contains(position + length + 1, 4)) return false;
    uint64_t end = table.u32le(position + length + 1);
    if (end == 0) end = file.size();
    if (end < start || end > file.size()) return false;
    ++entries;
    position += length + 5;
    if (end == file.size()) {
      // The data begins after the last offset, or after an empty name that follows it.
      if (position != tableEnd && !(position + 1 == tableEnd && bytes[position] == 0)) return false;
      break;
    }
    start = end;
  }
  if (entries == 0 || file.size() == tableEnd) return false;
  claim = claimInFolder(kArchive, file, {file.name(), "-x"});
  return true;
}

}  // namespace

extern const Recogniser kArchiveRecogniser = {kArchive, recogniseArchive};
