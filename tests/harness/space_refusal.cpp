// What the refusal of a run without room says.
#include "space_refusal.h"

#include <cstdlib>

#include "support/core/platform.h"

namespace harness {

uint64_t freeBytes(const std::string& dir) {
  uint64_t bytes = 0;
  return platform::freeSpace(dir, bytes) ? bytes : 0;
}

std::string spaceRefusal(const Sandbox& box, uint64_t need) {
  const std::string resolved = platform::resolvedPath(box.dir());
  const std::string dir = resolved.empty() ? box.dir() : resolved;
  return "ERROR: " + dir + " has " + std::to_string(freeBytes(box.dir())) + " bytes free; this run needs at least " +
         std::to_string(need) + "!\n";
}

uint64_t refusedNeed(const std::string& err) {
  const std::string words = " bytes free; this run needs at least ";
  const size_t at = err.find(words);
  return at == std::string::npos ? 0 : std::strtoull(err.c_str() + at + words.size(), nullptr, 10);
}

uint64_t bytesWritten(const Sandbox& box) {
  uint64_t bytes = 0;
  for (const auto& [name, content] : box.files()) bytes += content.size();
  return bytes;
}

}  // namespace harness
