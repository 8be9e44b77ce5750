// A stand-in for lame, oggenc and flac that passes each call on to the real
// encoder of its name (the next one on the search path), and damages the
// input of one sound first, so that the encoder writes a wrong but
// well-formed stream.
//
// CORRUPT_SIZE=n names the sound by the size of its input file in bytes, so
// that parallel calls, whatever order they start in, pick the same one.
// CORRUPT says how: "swap" swaps the bytes of every 16-bit sample, "sign"
// flips the top bit of every 8-bit sample (signed read for unsigned),
// "half" drops the second half of the samples. Samples are all bytes of a
// raw input, or those of the "data" chunk of a WAVE file, whose sizes
// "half" mends. The damaged copy is made in FAKE_ENCODER_LOG_DIR: the
// tool's own file keeps what it handed on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "encoder_args.h"

namespace {

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t k = 4; k-- > 0;) v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
  return v;
}

void putLe32(std::string& bytes, size_t at, uint32_t v) {
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(v >> (8 * k));
}

// Where the samples of a WAVE file begin (the body of its "data" chunk), or 0 for raw input.
size_t samplesStart(const std::string& bytes) {
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.size() < 12) return 0;
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + le32(bytes, at + 4) + (le32(bytes, at + 4) & 1)) {
    if (bytes.compare(at, 4, "data") == 0) return at + 8;
  }
  return 0;
}

std::string damaged(std::string bytes, const std::string& how) {
  const size_t start = samplesStart(bytes);
  if (how == "swap") {
    for (size_t k = start; k + 1 < bytes.size(); k += 2) std::swap(bytes[k], bytes[k + 1]);
  } else if (how == "sign") {
    for (size_t k = start; k < bytes.size(); ++k) bytes[k] = static_cast<char>(bytes[k] ^ 0x80);
  } else if (how == "half") {
    const size_t kept = (bytes.size() - start) / 8 * 4;  // whole frames of up to 4 bytes
    bytes.resize(start + kept);
    if (start > 0) {
      putLe32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
      putLe32(bytes, start - 4, static_cast<uint32_t>(kept));
    }
  }
  return bytes;
}

// The search path without the directory of this program.
std::string pathWithoutSelf() {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  char self[PATH_MAX] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return path;
  const std::string dir = std::string(self).substr(0, std::string(self).rfind('/'));
  std::string rest;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    if (entry != dir) rest += (rest.empty() ? "" : ":") + entry;
    start = end + 1;
  }
  return rest;
}

}  // namespace

int main(int argc, char** argv) {
  const char* slash = std::strrchr(argv[0], '/');
  const std::string name = slash ? slash + 1 : argv[0];
  std::vector<std::string> args(argv + 1, argv + argc);
  const char* dir = std::getenv("FAKE_ENCODER_LOG_DIR");
  const char* size = std::getenv("CORRUPT_SIZE");
  const char* how = std::getenv("CORRUPT");
  // lame reads its input on standard input ("-"), a file the tool opened;
  // the others name it. The damaged copy takes the input's place.
  const bool fromStandardInput = std::find(args.begin(), args.end(), "-") != args.end();
  const size_t input = fromStandardInput ? args.size() : inputIndexOf(args, outputOf(name, args));
  const std::string original = fromStandardInput ? "/dev/stdin" : input < args.size() ? args[input] : "";
  struct stat info {};
  if (dir && size && how && !original.empty() && stat(original.c_str(), &info) == 0 &&
      static_cast<uint64_t>(info.st_size) == std::strtoull(size, nullptr, 10)) {
    const size_t dot = fromStandardInput ? std::string::npos : original.rfind('.');
    const std::string copy = std::string(dir) + "/corrupted-" + std::to_string(getpid()) +
                             (dot == std::string::npos ? "" : original.substr(dot));
    std::ofstream(copy, std::ios::binary) << damaged(readFile(original), how);
    if (fromStandardInput) {
      const int fd = open(copy.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) return 126;
      close(fd);
    } else {
      args[input] = copy;
    }
  }
  setenv("PATH", pathWithoutSelf().c_str(), 1);
  std::vector<char*> vector;
  vector.push_back(const_cast<char*>(name.c_str()));
  for (std::string& arg : args) vector.push_back(arg.data());
  vector.push_back(nullptr);
  execvp(name.c_str(), vector.data());
  std::perror(name.c_str());
  return 127;
}
