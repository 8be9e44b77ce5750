// The one copy helper: stream to stream in pieces of at most 2048 bytes.
#include "support/core/filecopy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/core/byteio.h"
#include "support/core/input_file.h"
#include "support/core/platform.h"

uint64_t copyBytes(FILE* from, FILE* to, uint64_t count) {
  unsigned char buffer[kCopyPiece];
  uint64_t copied = 0;
  while (copied < count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, count - copied));
    const size_t got = readBytes(from, buffer, want);
    if (got == 0) {
      break;
    }
    if (std::fwrite(buffer, 1, got, to) != got) noteFailedWrite(to);
    copied += got;
  }
  return copied;
}

// No file reaches this count, so the loop ends at the first empty read.
uint64_t copyToEnd(FILE* from, FILE* to) { return copyBytes(from, to, UINT64_MAX); }

namespace {

// Where the kernel cannot copy between the two files, the bytes pass
// through a buffer instead.
bool kernelCannotCopy(int error) {
  // EBADF is included because copy_file_range also gives it for an output opened for appending,
  // which a plain write accepts.
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// The buffer's pieces, and the size below which a copy goes through it from
// the start: for a small file a read and a write cost less than the kernel's
// copy, which sets up a pipe between the files for every call.
constexpr size_t kBufferPiece = size_t{1} << 20;

long long copyThroughBuffer(int in, uint64_t at, int out, size_t want, std::vector<char>& buffer) {
  const size_t piece = std::min(want, kBufferPiece);
  if (buffer.size() < piece) buffer.resize(piece);
  const long long got = platform::readAt(in, buffer.data(), piece, at);
  if (got > 0 && !platform::writeAll(out, buffer.data(), static_cast<size_t>(got))) return -1;
  return got;
}

}  // namespace

uint64_t copyRange(FILE* from, uint64_t offset, uint64_t count, FILE* to) {
  if (std::fflush(to) != 0) return 0;
  const int in = fileno(from);
  const int out = fileno(to);
  bool inKernel = count > kBufferPiece;
  static thread_local std::vector<char> buffer;  // kept from copy to copy
  uint64_t copied = 0;
  while (copied < count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count - copied, uint64_t{1} << 30));
    const uint64_t at = offset + copied;
    long long n = inKernel ? platform::copyInSystem(in, at, out, want) : copyThroughBuffer(in, at, out, want, buffer);
    if (n < 0 && inKernel && kernelCannotCopy(errno)) {
      inKernel = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      checkShortRead(from, static_cast<int64_t>(offset + copied));
      break;
    }
    copied += static_cast<uint64_t>(n);
  }
  const int error = errno;
  fseeko(to, 0, SEEK_END);  // the stream goes on after the bytes written beside it
  errno = error;
  return copied;
}
