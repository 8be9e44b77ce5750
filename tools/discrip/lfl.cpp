// The room files and the index file of the CD track image.
#include "lfl.h"

#include <sys/types.h>

#include <cstring>

#include "extract.h"
#include "support/core/diagnostics.h"

// Writes the room files block by block and notes in lflIndex where each block starts, then turns
// those notes into the index file. The index is shared state, so the order of calls matters:
// clearLflIndex before the first writeLflFile, and writeIndexFile after the last, since it writes
// whatever has been noted by then.
LflIndex lflIndex;

namespace {

template <size_t Slots>
void note(LflIndexPart<Slots>& part, const ResourceRecord* record, int32_t fileNumber, uint32_t position) {
  const int slot = slot_of<ResourceRecord>(indexedTables, record);
  if (slot < 0 || static_cast<size_t>(slot) >= Slots) failedCheck("a listed record lies in its type's table");
  // The numbers in lflFiles go up to 87, so they fit the byte and leave 0xFF to mean that no file
  // received the resource.
  part.file[slot] = static_cast<uint8_t>(fileNumber);
  part.offset[slot] = position;
}

// A part on disk: its size (8 + 5 bytes a slot), its tag, the count, then
// per slot the file number byte and the offset dword.
template <size_t Slots>
void writePart(FILE* out, const char* tag, const LflIndexPart<Slots>& part) {
  // The 8 bytes are size (4), tag (2) and count (2); each slot adds 1 + 4. The 100 room slots give
  // 508.
  write_dword(out, 8 + 5 * static_cast<uint32_t>(Slots));
  write_word(out, tag_word(tag));
  write_word(out, part.count);
  for (size_t slot = 0; slot < Slots; ++slot) {
    write_byte(out, part.file[slot]);
    write_dword(out, part.offset[slot]);
  }
}

}  // namespace

// This also sets the counts to 0xFFFF; writeIndexFile puts the real ones in.
void clearLflIndex() { std::memset(&lflIndex, 0xFF, sizeof lflIndex); }

void writeLflFile(FILE* image, FILE* out, const LflFile& file) {
  for (const ResourceRecord* const* entry = file.list; *entry; ++entry) {
    const ResourceRecord* record = *entry;
    // Taken before extract_resource moves the stream on, so it is the start of the block, where
    // its size field stands.
    const uint32_t position = static_cast<uint32_t>(ftello(out));
    switch (record->type) {
      case kRoom:
        note(lflIndex.rooms, record, file.number, position);
        break;
      case kScript:
        note(lflIndex.scripts, record, file.number, position);
        break;
      case kCostume:
        note(lflIndex.costumes, record, file.number, position);
        break;
      case kSound:
        note(lflIndex.sounds, record, file.number, position);
        break;
      default:
        resource::log_line("Unknown resource type %i detected in LFL index!", static_cast<int>(record->type));
        break;
    }
    extract_resource(image, out, record);
  }
}

void writeIndexFile(FILE* image, FILE* out) {
  lflIndex.rooms.count = kRoomSlots;
  lflIndex.costumes.count = kCostumeSlots;
  lflIndex.scripts.count = kScriptSlots;
  lflIndex.sounds.count = kSoundSlots;
  writePart(out, "0R", lflIndex.rooms);
  writePart(out, "0S", lflIndex.scripts);
  writePart(out, "0C", lflIndex.costumes);
  extract_resource(image, out, &globdata);  // the sound part is not written
}
