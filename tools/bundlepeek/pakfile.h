// Game archives (.PAK): an entry table of offsets and names, then the data.
//
// Layout: a little-endian 32-bit offset, then for every entry its name (text
// ending in a 0 byte) and a little-endian 32-bit offset that ends the entry's
// data and starts the next entry's. The table has no count: it ends after an
// entry whose end is the end of the archive, or at an empty name. A stored
// end of 0, or one beyond the archive, means the end of the archive; but one
// beyond it with further names after it in the table means an archive cut
// short (an unfinished copy), which is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/input_file.h"

class PakFile {
 public:
  // Opens the archive; ends the run when it does not open. Its table is read
  // once, as far as a walk of it reaches, and the members' bytes are copied
  // from the file as they are written.
  void loadPak(const char* path);

  // Prints one line per entry with its name and size.
  void listFiles() const;

  // Writes the first entry named exactly `name` into the current directory.
  // False when there is none (reported on standard output) or when it could
  // not be written (reported on standard error).
  bool extractFile(const std::string& name) const;

  // Writes every entry into the current directory; an entry that is refused
  // or cannot be written is reported and the others are still written. A
  // run whose files the filesystem has no room for is refused first.
  // False when any entry was not written.
  bool extractAllFiles() const;

 private:
  struct Entry {
    const char* name;
    uint32_t start;
    uint32_t end;
  };

  // Calls `action` for each entry in table order until it returns false.
  // Every offset and name is checked against the archive's bytes first; a
  // failed check ends the run, or with `quiet` only the walk.
  template <class Action>
  void walkEntries(Action action, bool quiet = false) const;

  bool writeEntry(const Entry& entry) const;

  // The archive's first bytes up to `end` are read; false when it is shorter.
  bool reach(uint64_t end) const;
  // Where the first 0 byte from `position` on lies; false when none is there.
  bool findZero(uint64_t position, uint64_t& at) const;
  // True when a non-empty name begins at `position`, inside the table.
  bool namesFollow(uint64_t position, uint32_t firstData) const;
  uint32_t u32le(uint64_t at) const;

  bool _open = false;
  InputFile _file;
  mutable std::vector<uint8_t> _head;  // the archive from its start, as far as it was read
  uint32_t _size = 0;
};
