// The parts of a path, by the separators of the system.
#include "support/core/pathname.h"

#include <cstring>

#include "support/core/files.h"
#include "support/core/platform.h"

namespace {

// Splits and joins paths as text, except that sameLocation also asks about the files themselves.
// The length of the platform's prefix is taken first, and only separators at or after it count, so
// nameStart and directoryPart cut a path at the same place. pathIn joins the two parts again
// without doubling the separator of a root.
bool isSeparator(char c) { return c != 0 && std::strchr(platform::pathSeparators(), c) != nullptr; }

// The last separator after what the path starts with, or npos.
size_t lastSeparator(const std::string& path, size_t prefix) {
  const size_t last = path.find_last_of(platform::pathSeparators());
  return last == std::string::npos || last < prefix ? std::string::npos : last;
}

}  // namespace

size_t nameStart(const std::string& path) {
  const size_t prefix = platform::pathPrefixLength(path);
  const size_t last = lastSeparator(path, prefix);
  return last == std::string::npos ? prefix : last + 1;
}

std::string namePart(const std::string& path) { return path.substr(nameStart(path)); }

std::string directoryPart(const std::string& path) {
  const size_t prefix = platform::pathPrefixLength(path);
  const size_t last = lastSeparator(path, prefix);
  if (last == std::string::npos) return prefix == 0 ? "." : path.substr(0, prefix);
  // In "/a" the separator at 0 equals the prefix length and is kept, giving "/"; "/a/b" is cut at
  // 2, giving "/a".
  return path.substr(0, last == prefix ? prefix + 1 : last);
}

std::string pathIn(const std::string& directory, const std::string& name) {
  const size_t prefix = platform::pathPrefixLength(directory);
  const bool root = directory.size() == prefix + 1 && isSeparator(directory.back());
  const bool driveAlone = directory.size() == prefix && !directory.empty() && directory.back() == ':';
  if (directory.empty() || root || driveAlone) return directory + name;
  const size_t last = directory.find_last_of(platform::pathSeparators());
  return directory + (last == std::string::npos ? '/' : directory[last]) + name;
}

bool sameLocation(const std::string& a, const std::string& b) {
  if (sameFile(a, b)) return true;
  // Covers a file not made yet: the names must match exactly, while the folders may be spelled
  // differently.
  return namePart(a) == namePart(b) && sameFile(directoryPart(a), directoryPart(b));
}
