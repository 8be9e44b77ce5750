// Macintosh data files: named members found through a record table.
//
// All numbers are unsigned 32-bit big-endian. Offset 0 holds R, the offset
// of the record area, and offset 4 holds L, its length in bytes, a multiple
// of 40. Each 40-byte record holds the member's offset from the start of the
// file, its size, and a 32-byte name that ends at its first NUL byte (a name
// may fill all 32 bytes without one).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A stream closed when it goes out of scope, also when the run ends early.
struct FileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr uint32_t kRecordSize = 40;
constexpr size_t kNameSize = 32;

struct MacRecord {
  uint32_t offset = 0;
  uint32_t size = 0;
  char name[kNameSize + 1] = {};  // as stored, with a NUL after the 32 bytes

  bool nameTerminated() const;
};

// Reads the record at `position`; ends the run on a seek or read error.
MacRecord readRecord(FILE* data, uint64_t position);

// The name a member is saved under: capital letters A to Z made small, every
// other byte kept, and a name without NUL cut to its first 31 bytes.
std::string savedName(const MacRecord& record);

// Writes the member's bytes to a new file `name`; ends the run when the
// member cannot be read or the file cannot be written.
void saveMember(FILE* data, const char* dataPath, const MacRecord& record, const std::string& name);
