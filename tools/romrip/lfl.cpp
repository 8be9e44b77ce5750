// The room files and the index file of the ROM image.
#include "lfl.h"

#include <sys/types.h>

#include <cstring>

#include "extract.h"
#include "support/core/diagnostics.h"

// Collects, while the room files are written, where each indexed resource went, and writes that
// out as the index file. The array is shared state: clear it first, write every room file, and
// write the index file last.
uint8_t lflIndex[kLflIndexSize];

namespace {

constexpr uint16_t kRoomFileEnd = 0xF5D1;
constexpr uint16_t kIndexFileStart = 0x4643;
constexpr uint16_t kGlobalAreaSize = 800;

struct IndexSection {
  uint32_t type;
  size_t fileNumbers;  // where the section's file numbers begin
  size_t offsets;      // where its 16-bit offsets begin
  size_t slots;
};

// Sections lie back to back, three bytes a slot: rooms fill 0 to 164, and sounds end at 970 + 200
// = 1170, the array's size.
const IndexSection kSections[] = {
    {kRoom, 0, 55, 55},
    {kType5, 165, 200, 35},
    {kScript, 270, 470, 200},
    {kSound, 870, 970, 100},
};

const IndexSection* sectionOf(uint32_t type) {
  for (const IndexSection& section : kSections) {
    if (section.type == type) return &section;
  }
  return nullptr;
}

// Script slot 3 in file 7 at position 0x1234 sets byte 273 to 7, byte 476 to 0x34 and byte 477 to
// 0x12.
void note(const IndexSection& section, const ResourceRecord* record, int32_t fileNumber, uint32_t position) {
  const int found = slot_of<ResourceRecord>(indexedTables, record);
  // A slot past the section's end would overwrite its neighbour's bytes.
  if (found < 0 || static_cast<size_t>(found) >= section.slots) failedCheck("a listed record lies in its type's table");
  const size_t slot = static_cast<size_t>(found);
  lflIndex[section.fileNumbers + slot] = static_cast<uint8_t>(fileNumber);
  lflIndex[section.offsets + 2 * slot] = static_cast<uint8_t>(position);
  lflIndex[section.offsets + 2 * slot + 1] = static_cast<uint8_t>(position >> 8);
}

}  // namespace

void clearLflIndex() { std::memset(lflIndex, 0, sizeof lflIndex); }

void writeLflFile(FILE* image, FILE* out, const LflFile& file) {
  for (const ResourceRecord* const* entry = file.list; *entry; ++entry) {
    const ResourceRecord* record = *entry;
    if (const IndexSection* section = sectionOf(record->type)) {
      // Noted before extracting, while the output position is still the resource's start.
      note(*section, record, file.number, static_cast<uint32_t>(ftello(out)));
    }
    extract_resource(image, out, record);
  }
  write_word(out, kRoomFileEnd);
}

void writeIndexFile(FILE* image, FILE* out) {
  write_word(out, kIndexFileStart);
  extract_resource(image, out, &globdata);
  // The global data has no length prefix, so padding starts at its table length.
  for (uint32_t i = res_length(globdata); i < kGlobalAreaSize; ++i) write_byte(out, 0);
  for (uint8_t byte : lflIndex) write_byte(out, byte);
}
