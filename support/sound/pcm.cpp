// PCM sounds in memory: headerless samples and RIFF WAVE files.
#include "support/sound/pcm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/core/input_file.h"

namespace {

// The chunk walk never reads a field outside the bytes: every access is
// tested with contains() first, so a malformed file gives a reason.
bool tagAt(const ByteView& bytes, uint64_t offset, const char* tag) {
  return bytes.contains(offset, 4) && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

// One sample of `width` bytes; 8-bit samples in WAVE files are unsigned.
int32_t sampleAt(const uint8_t* p, int width, bool isSigned, bool littleEndian) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value = value << 8 | p[littleEndian ? width - 1 - i : i];
  }
  const int bits = 8 * width;
  if (!isSigned) {
    value ^= uint32_t{1} << (bits - 1);  // offset binary to two's complement
  }
  if (bits < 32 && (value & uint32_t{1} << (bits - 1))) {
    value |= ~uint32_t{0} << bits;  // sign extension
  }
  return static_cast<int32_t>(value);
}

void readSamples(const ByteView& bytes, const PcmFormat& format, PcmSound& sound) {
  const size_t width = static_cast<size_t>(format.bits / 8);
  const size_t frameBytes = width * static_cast<size_t>(format.channels);
  const size_t count = bytes.size() / frameBytes * static_cast<size_t>(format.channels);
  sound.rate = format.rate;
  sound.channels = format.channels;
  sound.bits = format.bits;
  sound.samples.resize(count);
  for (size_t k = 0; k < count; ++k) {
    sound.samples[k] = sampleAt(bytes.data() + k * width, static_cast<int>(width), format.isSigned,
                                format.littleEndian);
  }
}

std::string checkFormat(const PcmFormat& format) {
  if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) {
    return std::to_string(format.bits) + "-bit samples";
  }
  if (format.channels < 1 || format.channels > 64) {
    return std::to_string(format.channels) + " channels";
  }
  if (format.rate < 1) {
    return "a sample rate of " + std::to_string(format.rate) + " Hz";
  }
  return "";
}

// The GUID of integer PCM in an extensible format chunk, after its first two bytes.
const uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Reads the "fmt " chunk body into `format`; returns why it is not PCM.
std::string readFormatChunk(const ByteView& body, PcmFormat& format) {
  if (!body.contains(0, 16)) {
    return "its format chunk is " + std::to_string(body.size()) + " bytes long";
  }
  uint16_t tag = body.u16le(0);
  if (tag == kFormatExtensible) {
    if (!body.contains(0, 40) || std::memcmp(body.data() + 26, kPcmGuidTail, sizeof kPcmGuidTail) != 0) {
      return "its extensible format chunk is not integer PCM";
    }
    tag = body.u16le(24);
  }
  if (tag != kFormatPcm) {
    return "its format " + std::to_string(tag) + " is not integer PCM";
  }
  format.channels = body.u16le(2);
  format.rate = static_cast<int>(std::min<uint32_t>(body.u32le(4), 0x7FFFFFFF));
  format.bits = body.u16le(14);
  format.isSigned = format.bits != 8;
  format.littleEndian = true;
  const std::string bad = checkFormat(format);
  if (!bad.empty()) {
    return "its format chunk says " + bad;
  }
  const uint32_t blockAlign = body.u16le(12);
  if (blockAlign != static_cast<uint32_t>(format.channels * format.bits / 8)) {
    return "its block alignment " + std::to_string(blockAlign) + " is not that of " +
           std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
  }
  return "";
}

}  // namespace

std::string readRawPcm(const ByteView& bytes, const PcmFormat& format, PcmSound& sound) {
  const std::string bad = checkFormat(format);
  if (!bad.empty()) {
    return "raw samples cannot have " + bad;
  }
  readSamples(bytes, format, sound);
  return "";
}

std::string readWavePcm(const ByteView& bytes, PcmSound& sound) {
  if (!tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
    return "it is no RIFF WAVE file";
  }
  PcmFormat format;
  bool haveFormat = false;
  // Chunks follow one another to the end of the bytes, each padded to an even length.
  for (uint64_t at = 12; bytes.contains(at, 8);) {
    const uint64_t size = bytes.u32le(at + 4);
    const uint64_t body = at + 8;
    const uint64_t available = bytes.size() - body;
    if (tagAt(bytes, at, "data")) {
      if (!haveFormat) {
        return "its data chunk comes before a format chunk";
      }
      readSamples(bytes.sub(body, std::min(size, available)), format, sound);
      return "";
    }
    if (size > available) {
      return "a chunk runs past the end of the file";
    }
    if (tagAt(bytes, at, "fmt ")) {
      const std::string bad = readFormatChunk(bytes.sub(body, size), format);
      if (!bad.empty()) {
        return bad;
      }
      haveFormat = true;
    }
    at = body + size + (size & 1);
  }
  return "it has no data chunk";
}

// Read on the workers of the encoder jobs: whatever is wrong is the
// caller's to report, none of it ends the run here.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  const InputFile file(path, nullptr, InputFile::Irregular::Report);
  if (!file.isOpen()) {
    return false;
  }
  bytes.clear();
  uint8_t piece[1 << 16];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file.stream())) > 0) {
    bytes.insert(bytes.end(), piece, piece + got);
  }
  return !std::ferror(file.stream());
}
