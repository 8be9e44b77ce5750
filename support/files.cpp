// Small file-system questions the tools ask before they write anything.
#include "support/files.h"

#include <sys/stat.h>
#include <unistd.h>

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void removeBeforeRewrite(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    unlink(path.c_str());
  }
}

bool closeWritten(FILE* stream) {
  const bool writeFailed = std::ferror(stream) != 0;
  const bool closeFailed = std::fclose(stream) != 0;
  return !writeFailed && !closeFailed;
}
