// How many jobs a run takes, and the names of the per-sound temporary files
// in each job slot.
#include "support/jobs/job_options.h"

#include <algorithm>
#include <cstdint>

#include "support/core/pathname.h"
#include "support/core/platform.h"

// Turns the job count option into a usable number and derives per-slot file names from the fixed
// ones, so that jobs running side by side do not share a temporary file.
int processorCount() { return platform::processorCount(); }

bool parseJobCount(const char* text, int& jobs) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
    // Capping at kMaxJobs + 1 on each digit keeps long input from overflowing: "300" gives 3, 30,
    // then 257, which is cut to 256 below.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), kMaxJobs + 1);
  }
  const int count = value == 0 ? processorCount() : static_cast<int>(value);
  jobs = std::min(count, kMaxJobs);
  return true;
}

std::string slotName(const std::string& fixed, int slot) {
  if (slot == 0) {
    return fixed;
  }
  size_t dot = fixed.rfind('.');
  // A dot in a directory name is no extension: "a.b/file" in slot 2 becomes "a.b/file-2".
  if (dot == std::string::npos || dot < nameStart(fixed)) {
    dot = fixed.size();
  }
  return fixed.substr(0, dot) + "-" + std::to_string(slot) + fixed.substr(dot);
}

std::vector<std::string> extraSlotNames(const std::vector<std::string>& fixed, int slots) {
  std::vector<std::string> names;
  for (int slot = 1; slot < slots; ++slot) {
    for (const std::string& name : fixed) {
      names.push_back(slotName(name, slot));
    }
  }
  return names;
}
