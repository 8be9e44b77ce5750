// The parts of a path, and whether two paths name one directory entry even
// before a file exists there.
#pragma once

#include <string>

#include "support/core/files.h"

// Everything after the last '/'.
inline std::string namePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything before the last '/' ("/" for a name in the root, "." when the
// path has no '/').
inline std::string directoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True when both paths name the same existing file, or the same name in the
// same directory, however the directory is spelled.
inline bool sameLocation(const std::string& a, const std::string& b) {
  if (sameFile(a, b)) return true;
  return namePart(a) == namePart(b) && sameFile(directoryPart(a), directoryPart(b));
}
