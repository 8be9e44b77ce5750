// PCM sounds in memory: headerless samples and RIFF WAVE files.
#include "support/sound/pcm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/core/byte_order.h"
#include "support/core/input_file.h"
#include "support/core/platform.h"

namespace {

// The chunk walk never reads a field outside the bytes: every access is
// tested with contains() first, so a malformed file gives a reason.
bool tagAt(const ByteReader& bytes, uint64_t offset, const char* tag) {
  return bytes.contains(offset, 4) && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

// One sample of `width` bytes; 8-bit samples in WAVE files are unsigned.
int32_t sampleAt(const uint8_t* p, int width, bool isSigned, bool littleEndian) {
  const size_t bytes = static_cast<size_t>(width);
  uint32_t value = littleEndian ? loadLE(p, bytes) : loadBE(p, bytes);
  const int bits = 8 * width;
  if (!isSigned) {
    value ^= uint32_t{1} << (bits - 1);  // offset binary to two's complement
  }
  if (bits < 32 && (value & uint32_t{1} << (bits - 1))) {
    value |= ~uint32_t{0} << bits;  // sign extension
  }
  return static_cast<int32_t>(value);
}

void convertSamples(const uint8_t* bytes, size_t count, const PcmFormat& format, int32_t* out) {
  const int width = format.bits / 8;
  if (width == 2 && format.isSigned && format.littleEndian) {
    for (size_t k = 0; k < count; ++k) out[k] = static_cast<int16_t>(loadLE(bytes + 2 * k, 2));
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    out[k] = sampleAt(bytes + k * static_cast<size_t>(width), width, format.isSigned, format.littleEndian);
  }
}

size_t frameBytes(const PcmFormat& format) { return static_cast<size_t>(format.bits / 8 * format.channels); }

void readSamples(const ByteReader& bytes, const PcmFormat& format, PcmSound& sound) {
  const size_t count = bytes.size() / frameBytes(format) * static_cast<size_t>(format.channels);
  sound.rate = format.rate;
  sound.channels = format.channels;
  sound.bits = format.bits;
  sound.samples.resize(count);
  convertSamples(bytes.data(), count, format, sound.samples.data());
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
// The most frames a WaveStream hands its sink at once, so that what the sink
// and the stream hold for a piece stays small whatever the reads bring.
constexpr size_t kMostFramesAtOnce = 4096;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Reads the "fmt " chunk body into `format`; returns why it is not PCM.
std::string readFormatChunk(const ByteReader& body, PcmFormat& format) {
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

std::string readRawPcm(const ByteReader& bytes, const PcmFormat& format, PcmSound& sound) {
  const std::string bad = checkFormat(format);
  if (!bad.empty()) {
    return "raw samples cannot have " + bad;
  }
  readSamples(bytes, format, sound);
  return "";
}

std::string findWaveData(const ByteReader& bytes, bool whole, WaveData& data, bool& found) {
  found = false;
  if (!bytes.contains(0, 12)) {
    if (!whole) return "";
  }
  if (!tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
    return "it is no RIFF WAVE file";
  }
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
      data.at = body;
      data.size = size;
      found = true;
      return "";
    }
    if (size > available) {
      return whole ? "a chunk runs past the end of the file" : "";
    }
    if (tagAt(bytes, at, "fmt ")) {
      const std::string bad = readFormatChunk(bytes.sub(body, size), data.format);
      if (!bad.empty()) {
        return bad;
      }
      haveFormat = true;
    }
    at = body + size + (size & 1);
  }
  return whole ? "it has no data chunk" : "";
}

std::string readWavePcm(const ByteReader& bytes, PcmSound& sound) {
  WaveData data;
  bool found = false;
  const std::string bad = findWaveData(bytes, true, data, found);
  if (!bad.empty()) {
    return bad;
  }
  readSamples(bytes.sub(data.at, std::min(data.size, bytes.size() - data.at)), data.format, sound);
  return "";
}

void WaveStream::take(const uint8_t* bytes, size_t size) {
  if (!bad_.empty()) return;
  if (found_) {
    takeSamples(bytes, size);
    return;
  }
  // The header is looked for in the piece itself while nothing is held (it
  // mostly lies wholly in the first), else in what is held and the piece.
  const bool held = !header_.empty();
  if (held) header_.insert(header_.end(), bytes, bytes + size);
  bad_ = findWaveData(held ? ByteReader(header_) : ByteReader(bytes, size), false, data_, found_);
  if (!found_) {
    if (!held) header_.assign(bytes, bytes + size);
    return;
  }
  sink_.begin(data_.format);
  left_ = data_.size;
  frameBytes_ = frameBytes(data_.format);
  if (!held) {
    takeSamples(bytes + data_.at, size - static_cast<size_t>(data_.at));
    return;
  }
  std::vector<uint8_t> rest(header_.begin() + static_cast<ptrdiff_t>(data_.at), header_.end());
  header_.clear();
  takeSamples(rest.data(), rest.size());
}

// The bytes the data chunk claims, whole frames at a time; a partial frame
// waits in header_ for the rest of it.
void WaveStream::takeSamples(const uint8_t* bytes, size_t size) {
  size = static_cast<size_t>(std::min<uint64_t>(size, left_));
  left_ -= size;
  while (size > 0) {
    if (!header_.empty()) {
      const size_t part = std::min(size, frameBytes_ - header_.size());
      header_.insert(header_.end(), bytes, bytes + part);
      bytes += part, size -= part;
      if (header_.size() < frameBytes_) return;
      samples_.resize(static_cast<size_t>(data_.format.channels));
      convertSamples(header_.data(), samples_.size(), data_.format, samples_.data());
      sink_.take(samples_.data(), 1);
      header_.clear();
      continue;
    }
    const size_t frames = std::min(size / frameBytes_, kMostFramesAtOnce);
    if (frames == 0) {
      header_.assign(bytes, bytes + size);
      return;
    }
    samples_.resize(frames * static_cast<size_t>(data_.format.channels));
    convertSamples(bytes, samples_.size(), data_.format, samples_.data());
    sink_.take(samples_.data(), frames);
    bytes += frames * frameBytes_, size -= frames * frameBytes_;
  }
}

std::string WaveStream::finish() {
  if (!found_ && bad_.empty()) bad_ = findWaveData(ByteReader(header_), true, data_, found_);
  return bad_;
}

MemorySource::MemorySource(const PcmSound& sound) : sound_(sound) {
  rate = sound.rate;
  channels = sound.channels;
  bits = sound.bits;
  frames = sound.frames();
}

bool MemorySource::read(uint64_t first, size_t count, int32_t* out) const {
  const size_t width = static_cast<size_t>(channels);
  std::copy_n(sound_.samples.begin() + static_cast<ptrdiff_t>(first * width), count * width, out);
  return true;
}

// Read on the workers of the encoder jobs: whatever is wrong is the
// caller's to report, none of it ends the run here.
std::string FileSource::open(const std::string& path, bool raw, const PcmFormat& format) {
  path_ = path;
  file_ = InputFile(path, nullptr, InputFile::Irregular::Report);
  if (!file_.isOpen()) {
    return unreadable();
  }
  const uint64_t size = file_.size();
  uint64_t dataBytes = size;
  std::string bad;
  if (raw) {
    format_ = format;
    bad = checkFormat(format);
    if (!bad.empty()) bad = "raw samples cannot have " + bad;
  } else {
    // The header is read in growing pieces until the data chunk is found.
    WaveData data;
    bool found = false;
    for (uint64_t piece = 4096; bad.empty() && !found; piece *= 4) {
      const bool whole = piece >= size;
      const size_t length = static_cast<size_t>(std::min(piece, size));
      if (!readFully(0, length, length)) {
        return unreadable();
      }
      bad = findWaveData(ByteReader(bytes_.get(), length), whole, data, found);
    }
    format_ = data.format;
    at_ = data.at;
    dataBytes = std::min(data.size, size - std::min(size, data.at));
  }
  if (!bad.empty()) {
    return "its source " + path + " is no PCM: " + bad;
  }
  rate = format_.rate;
  channels = format_.channels;
  bits = format_.bits;
  frames = dataBytes / frameBytes(format_);
  return "";
}

bool FileSource::read(uint64_t first, size_t count, int32_t* out) const {
  constexpr uint64_t kWindow = 256 * 1024;
  const size_t width = frameBytes(format_);
  const uint64_t at = at_ + first * width;
  const size_t size = count * width;
  if (at < windowAt_ || at + size > windowAt_ + window_) {
    // Whole frames from `at` on, up to the end of the frames.
    const uint64_t rest = (frames - std::min(frames, first)) * width;
    window_ = 0;
    if (!readFully(at, static_cast<size_t>(std::max<uint64_t>(size, std::min(rest, kWindow / width * width))), size)) {
      return false;
    }
    windowAt_ = at;
  }
  convertSamples(bytes_.get() + (at - windowAt_), count * static_cast<size_t>(channels), format_, out);
  return true;
}

bool FileSource::readFully(uint64_t at, size_t length, size_t needed) const {
  if (length > room_) {
    bytes_.reset(new uint8_t[length]);  // not cleared: what is read fills it
    room_ = length;
  }
  const int fd = fileno(file_.stream());
  size_t done = 0;
  while (done < length) {
    const long long got = platform::readAt(fd, bytes_.get() + done, length - done, at + done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  window_ = done;
  return done >= needed;
}
