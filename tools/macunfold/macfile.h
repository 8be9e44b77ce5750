// Macintosh data files: named members found through a record table.
//
// All numbers are unsigned 32-bit big-endian. Offset 0 holds R, the offset
// of the record area, and offset 4 holds L, its length in bytes, a multiple
// of 40. Each 40-byte record holds the member's offset from the start of the
// file, its size, and a 32-byte name that ends at its first NUL byte (a name
// may fill all 32 bytes without one).
#pragma once

#include "support/core/platform.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "support/core/byte_reader.h"
#include "support/core/platform.h"

constexpr uint32_t kRecordSize = 40;
constexpr size_t kNameSize = 32;

struct MacRecord {
  uint32_t offset = 0;
  uint32_t size = 0;
  char name[kNameSize + 1] = {};  // as stored, with a NUL after the 32 bytes

  bool nameTerminated() const;
};

// The record at `position` of the record area, which is read whole first.
MacRecord readRecord(ByteReader records, uint64_t position);

// The name a member is saved under: capital letters A to Z made small, every
// other byte kept, and a name without NUL cut to its first 31 bytes.
std::string savedName(const MacRecord& record);

// Memory for one member at a time, kept from member to member so that it is
// only asked for again when a larger member comes.
class MemberBuffer {
 public:
  // Room for `size` bytes, or nullptr when it cannot be had.
  uint8_t* reserve(size_t size);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t capacity_ = 0;
};

// Writes the member's bytes to a file `name` in the current directory, whole
// or not at all. False (with a warning) when that file is the data file
// itself; ends the run when the member cannot be read or the file cannot be
// written.
bool saveMember(FILE* data, const char* dataPath, const platform::FileInfo& dataIdentity, const MacRecord& record,
                const std::string& name, MemberBuffer& buffer);
