// Game archives (.PAK): an entry table of offsets and names, then the data.
//
// Layout: a little-endian 32-bit offset, then for every entry its name (text
// ending in a 0 byte) and a little-endian 32-bit offset that ends the entry's
// data and starts the next entry's. The table has no count: it ends after an
// entry whose end is the end of the archive, or at an empty name. A stored
// end of 0, or one beyond the archive, means the end of the archive.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

// Releases the archive's bytes: mapped read-only where the system allows it,
// so that extraction copies each byte once, otherwise read into the heap.
struct BufferRelease {
  size_t mappedSize = 0;
  void operator()(uint8_t* bytes) const;
};

class PakFile {
 public:
  // Reads the whole archive into memory; ends the run when it does not open.
  void loadPak(const char* path);

  // Prints one line per entry with its name and size.
  void listFiles() const;

  // Writes the first entry named exactly `name` into the current directory.
  // False when there is none (reported on standard output) or when it could
  // not be written (reported on standard error).
  bool extractFile(const std::string& name) const;

  // Writes every entry into the current directory; an entry that is refused
  // or cannot be written is reported and the others are still written.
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
  // The number of entries that a walk reaches before it ends or fails.
  uint32_t reachableEntries() const;

  bool writeEntry(const Entry& entry) const;

  bool _open = false;
  std::unique_ptr<uint8_t[], BufferRelease> _buffer;
  uint32_t _size = 0;
  // The archive's identity, so that no entry is written over it.
  struct stat _identity {};
};
