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

// `tool` given `image` (as ../control/<name>, beside the working directory)
// on a small file system of `disk` bytes: the run prints `out`, then is
// refused before it writes anything, for a need beyond the room there is
// and no larger than what a run with room writes. Skipped where no small
// file system can be had.
void expectRefusedWithoutRoom(const std::string& tool, const std::string& name, const std::string& image,
                              uint64_t disk, const std::string& out);

}  // namespace harness
