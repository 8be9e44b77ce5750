// Decoding an encoded sound with its codec's own decoder.
#include "support/sound/sound_decoder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "support/core/platform.h"
#include "support/jobs/process.h"

namespace {

// Each decoder writes a WAVE file to standard output and keeps quiet.
// lame is told that its input is MP3: by its name alone it reads an MPEG
// 2.5 stream without the .mp3 extension only in part.
std::vector<std::string> decoderCommand(Codec codec, const std::string& encodedPath) {
  switch (codec) {
    case Codec::Mp3:
      return {decoderName(codec), "--quiet", "--mp3input", "--decode", encodedPath, "-"};
    case Codec::Vorbis:
      return {decoderName(codec), "--quiet", "--output=-", encodedPath};
    case Codec::Flac:
      return {decoderName(codec), "--silent", "--decode", "--stdout", encodedPath};
  }
  return {};
}

// A descriptor that no other started program inherits.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) platform::closeDescriptor(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Where the decoders' messages go: the null device, opened once for the
// run (the decoders of every job share it).
int nullDevice() {
  static std::atomic<int> device{-1};
  const int open = device.load();
  if (open >= 0) return open;
  const int made = platform::openNullForWriting();
  if (made < 0) return -1;
  int none = -1;
  if (device.compare_exchange_strong(none, made)) return made;
  platform::closeDescriptor(made);  // another job's came first
  return none;
}

// The decoders write their output 4 KiB at a time, and a reader that waits
// on the pipe is woken by each write that finds it empty: a task switch
// for the tool and a wake-up for the decoder about once a write. So where
// the pipe can take 1 MiB, the tool waits for the decoder to let go of it
// instead, reading what has come at each wake-up: kPause at a time (flac
// -d, the fastest, writes less than 1 MiB in kPause to a pipe), or for a
// sound that fits in half the pipe at once, with kGuard as the limit (a
// decoder still at work after it, or one that filled the pipe after all,
// is then read kPause at a time). The output stays bounded by the pipe and
// by `limit`.
constexpr size_t kPipeBytes = size_t{1} << 20;
constexpr int kPause = 2;    // ms
constexpr int kGuard = 100;  // ms

// Reads the pipe to its end, or until more than `limit` bytes came.
bool readPipe(int fd, bool grown, uint64_t expected, uint64_t limit,
              const std::function<void(const uint8_t*, size_t)>& take) {
  uint8_t piece[1 << 16];
  uint64_t total = 0;
  // Reads up to `size` bytes, waiting for them only when none are there:
  // the bytes read, 0 at the pipe's end, -1 past the limit.
  const auto readUpTo = [&](size_t size) -> long long {
    const long long got = platform::readSome(fd, piece, size);
    if (got <= 0) return 0;
    total += static_cast<uint64_t>(got);
    if (total > limit) return -1;
    take(piece, static_cast<size_t>(got));
    return got;
  };
  int pause = expected <= kPipeBytes / 2 ? kGuard : kPause;
  while (grown && platform::awaitPipeEnd(fd, pause) == 0) {
    pause = kPause;
    // With nothing there, the pipe itself is waited for: the decoder's
    // start, or a decoder that writes nothing for long.
    long long waiting = platform::bytesWaiting(fd);
    if (waiting < 0) break;
    do {
      const long long got =
          readUpTo(waiting == 0 ? sizeof piece : static_cast<size_t>(std::min<long long>(waiting, sizeof piece)));
      if (got <= 0) return got == 0;
      waiting -= got;
    } while (waiting > 0);
  }
  // No writer is left (or that cannot be waited for): what is there is
  // read to the pipe's end, as it comes.
  for (;;) {
    const long long got = readUpTo(sizeof piece);
    if (got <= 0) return got == 0;
  }
}

}  // namespace

const char* decoderName(Codec codec) { return codec == Codec::Mp3 ? "lame" : codec == Codec::Vorbis ? "oggdec" : "flac"; }

std::string decodeSound(Codec codec, const std::string& encodedPath, uint64_t expected, uint64_t limit,
                        const std::function<void(const uint8_t*, size_t)>& take,
                        const std::function<std::string()>& judge) {
  const std::vector<std::string> command = decoderCommand(codec, encodedPath);
  const std::string& program = command.at(0);
  int readEnd = -1;
  int writeEnd = -1;
  if (!platform::makePipe(readEnd, writeEnd)) {
    return "no pipe for the output of " + program;
  }
  Descriptor output(readEnd);
  Descriptor input(writeEnd);
  const bool grown = platform::growPipe(readEnd, kPipeBytes);
  const int nothing = nullDevice();
  if (nothing < 0) {
    return "the null device cannot be opened for the messages of " + program;
  }
  const int pid = startProgram(command, input.get(), nothing);
  input.reset();  // the decoder holds the only writing end: its end is the pipe's
  if (pid < 0) {
    return program + " could not be started";
  }
  const bool whole = readPipe(output.get(), grown, expected, limit, take);
  output.reset();  // a decoder that writes on after the limit ends on a broken pipe
  // Judged while the decoder exits, so that the wait mostly finds it ended.
  const std::string verdict = whole ? judge() : "";
  ProgramEnd end;
  collectProgram(pid, true, end);
  if (!whole) {
    return program + " decoded more than " + std::to_string(limit) + " bytes";
  }
  if (!end.succeeded()) {
    const int status = end.kind == ProgramEnd::Exited ? end.number : -1;
    return program + " could not decode it (status " + std::to_string(status) + ")";
  }
  return verdict;
}
