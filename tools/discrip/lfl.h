// The room files and the index file "00.LFL" with the index collected while
// the room files are written.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tables.h"

// Per resource type: a count, and per slot the number of the file that
// received the resource and the position of its block there.
template <size_t Slots>
struct LflIndexPart {
  uint16_t count;
  uint8_t file[Slots];
  uint32_t offset[Slots];
};

struct LflIndex {
  LflIndexPart<kRoomSlots> rooms;
  LflIndexPart<kCostumeSlots> costumes;
  LflIndexPart<kScriptSlots> scripts;
  LflIndexPart<kSoundSlots> sounds;
};

extern LflIndex lflIndex;

// Sets every byte of the index to 0xFF, so that a resource that no file
// receives reads file 0xFF at offset 0xFFFFFFFF.
void clearLflIndex();

// Writes the records of one file's list into `out`, noting each room,
// script, costume and sound in the index at the position of its block.
void writeLflFile(FILE* image, FILE* out, const LflFile& file);

// Writes "00.LFL": the room, script and costume parts of the index, then the
// global data block.
void writeIndexFile(FILE* image, FILE* out);
