// The one copy helper: stream to stream in pieces of at most 2048 bytes.
#include "support/core/filecopy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/core/input_file.h"

uint64_t copyBytes(FILE* from, FILE* to, uint64_t count) {
  unsigned char buffer[kCopyPiece];
  uint64_t copied = 0;
  while (copied < count) {
    // The minimum is taken in 64 bits before the cast, so even UINT64_MAX narrows to at most one
    // piece. A count of 5000 asks for 2048, 2048 and 904.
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

// Returns what pread gave once all of it is written, 0 at the end of the input, or -1. The
// caller's vector is reused from round to round.
ssize_t copyThroughBuffer(int in, off_t at, int out, size_t want, std::vector<char>& piece) {
  piece.resize(std::min<size_t>(want, size_t{1} << 20));
  const ssize_t got = pread(in, piece.data(), piece.size(), at);
  for (ssize_t done = 0; done < got;) {
    const ssize_t n = write(out, piece.data() + done, static_cast<size_t>(got - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += n;
  }
  return got;
}

}  // namespace

uint64_t copyRange(FILE* from, uint64_t offset, uint64_t count, FILE* to) {
  // The copy writes to the descriptor, so bytes still buffered in the stream must go out first or
  // they would land after the copied ones.
  if (std::fflush(to) != 0) return 0;
  const int in = fileno(from);
  const int out = fileno(to);
  bool inKernel = true;
  std::vector<char> piece;
  uint64_t copied = 0;
  while (copied < count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count - copied, uint64_t{1} << 30));
    // Worked out afresh from the total each round, so a partial copy or the switch to the buffer
    // resumes at the right byte. The stream position of the input is not used.
    off_t at = static_cast<off_t>(offset + copied);
    ssize_t n = inKernel ? copy_file_range(in, &at, out, nullptr, want, 0) : copyThroughBuffer(in, at, out, want, piece);
    if (n < 0 && inKernel && kernelCannotCopy(errno)) {
      inKernel = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      // The offset is passed because the stream's own position tells nothing of reads made at a
      // given offset.
      checkShortRead(from, static_cast<int64_t>(offset + copied));
      break;
    }
    copied += static_cast<uint64_t>(n);
  }
  // Seeking may overwrite errno, which the caller reads to learn why the copy fell short.
  const int error = errno;
  fseeko(to, 0, SEEK_END);  // the stream goes on after the bytes written beside it
  errno = error;
  return copied;
}
