// The walk of the files and folders given to advdata, and what the
// recognisers claim among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recognise/recogniser.h"

struct Findings {
  uint64_t filesLookedAt = 0;
  std::vector<Claim> claims;  // in walk order, each path and kind once
  bool allFound = true;       // false when a path given could not be walked
};

// Walks `paths` (folders recursively, in name order; links met in a folder
// are not followed) and recognises every regular file once. A path that
// cannot be read is reported on standard error and the walk goes on.
Findings findInputs(const std::vector<std::string>& paths);
