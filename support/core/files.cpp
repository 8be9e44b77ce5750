// Small file-system questions the tools ask before they write anything.
#include "support/core/files.h"

#include "support/core/platform.h"

bool sameFile(const std::string& a, const std::string& b) {
  return platform::fileInfo(a).sameFile(platform::fileInfo(b));
}
