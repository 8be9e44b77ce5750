// The one copy helper: stream to stream in pieces of at most 2048 bytes.
#include "support/filecopy.h"

#include <algorithm>

#include "support/input_file.h"

uint64_t copyBytes(FILE* from, FILE* to, uint64_t count) {
  unsigned char buffer[kCopyPiece];
  uint64_t copied = 0;
  while (copied < count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, count - copied));
    const size_t got = readBytes(from, buffer, want);
    if (got == 0) {
      break;
    }
    std::fwrite(buffer, 1, got, to);
    copied += got;
  }
  return copied;
}

uint64_t copyToEnd(FILE* from, FILE* to) { return copyBytes(from, to, UINT64_MAX); }
