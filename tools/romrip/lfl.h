// The room files and the index file "00.LFL" with the index collected while
// the room files are written.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tables.h"

// The index block: per section, one file number byte per slot, then one
// 16-bit offset (the low 16 bits of the output position) per slot.
constexpr size_t kLflIndexSize = 1170;
extern uint8_t lflIndex[kLflIndexSize];

// Sets the index to zero bytes (0xFF on disk, as every byte is complemented).
void clearLflIndex();

// Writes the records of one file's list into `out`, noting each room,
// script, sound and type-5 resource in the index, then the end word 0xF5D1.
void writeLflFile(FILE* image, FILE* out, const LflFile& file);

// Writes "00.LFL": the word 0x4643, the global data padded with zero bytes
// to 800 bytes, and the index.
void writeIndexFile(FILE* image, FILE* out);
