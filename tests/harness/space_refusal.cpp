// What the refusal of a run without room says.
#include "space_refusal.h"

#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>

namespace harness {

uint64_t freeBytes(const std::string& dir) {
  struct statvfs info {};
  if (statvfs(dir.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string spaceRefusal(const Sandbox& box, uint64_t need) {
  char resolved[PATH_MAX];
  const std::string dir = realpath(box.dir().c_str(), resolved) ? resolved : box.dir();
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
