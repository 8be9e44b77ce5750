// What a run is about to write, added up before it writes anything, and the
// refusal of a run that the filesystems it writes to cannot hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class SpaceNeed {
 public:
  // An output of `bytes` written beside `path` and then put in its place:
  // the file standing there (or the one an earlier output of the run put
  // there) is freed only once the new one is whole.
  void output(const std::string& path, uint64_t bytes);
  // `bytes` more of an output still being written beside `path`; what
  // stands there stays for as long as the run is counted.
  void grow(const std::string& path, uint64_t bytes);
  // A temporary file of `bytes` under the fixed name `path`: what stood
  // there goes before it is written.
  void scratch(const std::string& path, uint64_t bytes);
  // The file under `path` is removed.
  void removed(const std::string& path);

  // Ends the run when the most that the run will hold at once on some
  // filesystem is more than the free space there: "ERROR: <directory> has
  // <n> bytes free; this run needs at least <m>!", status 1. What cannot be
  // told (free space, sizes) is taken as room enough.
  void check() const;

 private:
  struct Filesystem {
    std::string directory;  // the first one written to, as the message names it
    uint64_t written = 0;   // the bytes the run has written there so far
    uint64_t freed = 0;     // the bytes of the files those took the place of
    uint64_t most = 0;      // the most that written exceeded freed by at any moment
    void hold(uint64_t bytes);  // `bytes` more are held at this moment
  };
  Filesystem& filesystemOf(const std::string& path);
  // The size that stands under `path` now, and from here on `bytes`.
  uint64_t replaceStanding(const std::string& path, uint64_t bytes);

  std::map<std::string, uint64_t> devices_;  // by directory
  std::map<uint64_t, Filesystem> filesystems_;  // by device
  std::map<std::string, uint64_t> standing_;  // the sizes under the names written so far
};
