// Small file-system questions the tools ask before they write anything.
#include "support/files.h"

#include <sys/stat.h>
#include <unistd.h>

// Compares paths by device and inode, and pairs an in-place rewrite with a close that trims the
// old tail, so a stream from openForRewrite must end in closeRewritten.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FILE* openForRewrite(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_nlink == 1) {
      if (FILE* reused = std::fopen(path.c_str(), "r+b")) return reused;
    }
    unlink(path.c_str());
  }
  return std::fopen(path.c_str(), "wb");
}

bool closeRewritten(FILE* stream) {
  struct stat st {};
  bool cut = true;
  if (std::fflush(stream) == 0 && fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) {
    // The write position marks the new end: 300 bytes written over an old 1000 leave it at 300,
    // and the rest is cut.
    const off_t end = ftello(stream);
    cut = end >= 0 && (st.st_size <= end || ftruncate(fileno(stream), end) == 0);
  }
  return closeWritten(stream) && cut;
}

bool closeWritten(FILE* stream) {
  // Read before fclose, after which the stream may not be touched.
  const bool writeFailed = std::ferror(stream) != 0;
  const bool closeFailed = std::fclose(stream) != 0;
  return !writeFailed && !closeFailed;
}
