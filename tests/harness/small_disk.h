// A small filesystem under a sandbox's working directory, for runs that
// meet a disk without room.
#pragma once

#include <cstdint>
#include <string>

#include "sandbox.h"

namespace harness {

// Mounts a tmpfs of `bytes` over the working directory of `box` (before
// anything is written there) for the object's life. The mount lives in a
// mount namespace of this test process's own, made in a user namespace of
// its own too when the test does not run as root, so that nothing outside
// the process sees it and it cannot outlive the process.
class SmallDisk {
 public:
  SmallDisk(const Sandbox& box, uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when the filesystem is mounted, else why it could not be.
  const std::string& failure() const { return failure_; }

 private:
  std::string dir_;
  std::string failure_;
};

// The bytes that may still be written under `dir`.
uint64_t freeBytes(const std::string& dir);

// The refusal of a run that needs `need` bytes in the working directory of
// `box`, with the free space it has now.
std::string spaceRefusal(const Sandbox& box, uint64_t need);

// The need that a refusal of spaceRefusal's form names, or 0.
uint64_t refusedNeed(const std::string& err);

// The bytes of the regular files under the working directory of `box`.
uint64_t bytesWritten(const Sandbox& box);

}  // namespace harness
