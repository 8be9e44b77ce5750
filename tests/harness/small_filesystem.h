// A small file system for the full-disk cases: a tmpfs of a given size on a
// directory, mounted in a mount namespace of this test process's own, so
// that the tools it starts see it and the mount goes with the process
// however it ends. A user other than root gets a user namespace first, in
// which it may mount.
#pragma once

#include <cstdint>
#include <string>

namespace harness {

class SmallFileSystem {
 public:
  // Mounts over `dir` (which is empty until unmounted) a tmpfs of `bytes`,
  // rounded up to whole pages.
  SmallFileSystem(const std::string& dir, uint64_t bytes);
  // Unmounts it; what it held is gone.
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Empty when it is mounted, else why not: the test is to be skipped.
  const std::string& unavailable() const { return why_; }

 private:
  std::string dir_;
  std::string why_;
};

}  // namespace harness
