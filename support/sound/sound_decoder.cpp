// Decoding an encoded sound with its codec's own decoder.
#include "support/sound/sound_decoder.h"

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
      return {"lame", "--quiet", "--mp3input", "--decode", encodedPath, "-"};
    case Codec::Vorbis:
      return {"oggdec", "--quiet", "--output=-", encodedPath};
    case Codec::Flac:
      return {"flac", "--silent", "--decode", "--stdout", encodedPath};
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

// Reads the pipe to its end, or until more than `limit` bytes came.
bool readPipe(int fd, uint64_t limit, const std::function<void(const uint8_t*, size_t)>& take) {
  uint8_t piece[1 << 16];
  for (uint64_t total = 0;;) {
    const long long got = platform::readSome(fd, piece, sizeof piece);
    if (got <= 0) return true;
    total += static_cast<uint64_t>(got);
    if (total > limit) return false;
    take(piece, static_cast<size_t>(got));
  }
}

}  // namespace

const char* decoderName(Codec codec) { return codec == Codec::Mp3 ? "lame" : codec == Codec::Vorbis ? "oggdec" : "flac"; }

std::string decodeSound(Codec codec, const std::string& encodedPath, uint64_t limit,
                        const std::function<void(const uint8_t*, size_t)>& take) {
  const std::vector<std::string> command = decoderCommand(codec, encodedPath);
  const std::string& program = command.at(0);
  int readEnd = -1;
  int writeEnd = -1;
  if (!platform::makePipe(readEnd, writeEnd)) {
    return "no pipe for the output of " + program;
  }
  Descriptor output(readEnd);
  Descriptor input(writeEnd);
  const Descriptor nothing(platform::openNullForWriting());
  if (nothing.get() < 0) {
    return "the null device cannot be opened for the messages of " + program;
  }
  const int pid = startProgram(command, input.get(), nothing.get());
  input.reset();  // the decoder holds the only writing end: its end is the pipe's
  if (pid < 0) {
    return program + " could not be started";
  }
  const bool whole = readPipe(output.get(), limit, take);
  output.reset();  // a decoder that writes on after the limit ends on a broken pipe
  ProgramEnd end;
  collectProgram(pid, true, end);
  if (!whole) {
    return program + " decoded more than " + std::to_string(limit) + " bytes";
  }
  if (!end.succeeded()) {
    const int status = end.kind == ProgramEnd::Exited ? end.number : -1;
    return program + " could not decode it (status " + std::to_string(status) + ")";
  }
  return "";
}
