// What the refusal of a run without room says, for the tests that give a
// run a small file system (small_filesystem.h).
#pragma once

#include <cstdint>
#include <string>

#include "sandbox.h"

namespace harness {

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
