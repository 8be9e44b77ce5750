// PCM sounds in memory: headerless sample files of a stated format, and RIFF
// WAVE files of integer PCM, read through the checked byte reader. Both are
// untrusted input: a file that does not hold what it claims gives a reason,
// never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/core/byte_reader.h"
#include "support/core/input_file.h"

// The layout of headerless samples.
struct PcmFormat {
  int bits = 16;  // 8, 16, 24 or 32
  bool isSigned = true;
  bool littleEndian = true;
  int channels = 1;
  int rate = 0;  // Hz
};

struct PcmSound {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<int32_t> samples;  // channels interleaved, signed, at `bits`

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  // A sample as a fraction of full scale, -1 .. 1.
  double level(size_t k) const { return samples[k] / fullScale(); }
  double fullScale() const { return static_cast<double>(uint64_t{1} << (bits - 1)); }
};

// Reads samples of `format`; a partial last frame is dropped. Returns an
// empty text, or why the format cannot be read.
std::string readRawPcm(const ByteReader& bytes, const PcmFormat& format, PcmSound& sound);

// Reads a RIFF WAVE file: the "fmt " chunk (PCM, or an extensible format of
// PCM) of 8 to 32 bits, and the "data" chunk after it. A data chunk that
// claims more bytes than follow (as a decoder writing to a pipe leaves it)
// ends with the file. Returns an empty text, or what is wrong with it.
std::string readWavePcm(const ByteReader& bytes, PcmSound& sound);

// Where the samples of a WAVE file's data chunk start, the bytes the chunk
// claims, and their format.
struct WaveData {
  PcmFormat format;
  uint64_t at = 0;
  uint64_t size = 0;
};

// Finds the data chunk in the first bytes of a WAVE file. `found` tells
// whether it did; when it did not and `whole` is false, an empty text means
// that the answer lies in bytes still to come. Else what is wrong.
std::string findWaveData(const ByteReader& bytes, bool whole, WaveData& data, bool& found);

// Where frames go as a sound is read: its format once, then its frames, a
// piece at a time, channels interleaved.
class PcmSink {
 public:
  virtual void begin(const PcmFormat& format) = 0;
  virtual void take(const int32_t* samples, size_t frames) = 0;

 protected:
  ~PcmSink() = default;
};

// Reads a RIFF WAVE file piece by piece as it arrives (a decoder's
// output), as readWavePcm reads it whole, and hands its frames on.
class WaveStream {
 public:
  explicit WaveStream(PcmSink& sink) : sink_(sink) {}
  void take(const uint8_t* bytes, size_t size);
  // After the last piece: an empty text, or what is wrong with the file.
  std::string finish();

 private:
  void takeSamples(const uint8_t* bytes, size_t size);

  PcmSink& sink_;
  std::vector<uint8_t> header_;  // until the data chunk is found; then a partial frame
  bool found_ = false;
  std::string bad_;
  WaveData data_;
  uint64_t left_ = 0;            // of the bytes the data chunk claims
  size_t frameBytes_ = 0;
  std::vector<int32_t> samples_;
};

// Frames of a sound, read where they are wanted.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Reads `count` frames from `first` on (they lie within frames) into
  // `out`; false when they cannot be read.
  virtual bool read(uint64_t first, size_t count, int32_t* out) const = 0;
  // What a failed read says: "its source <path> cannot be read".
  virtual std::string unreadable() const = 0;

  int rate = 0;
  int channels = 0;
  int bits = 0;
  uint64_t frames = 0;
};

// The frames of a sound in memory.
class MemorySource : public PcmSource {
 public:
  explicit MemorySource(const PcmSound& sound);
  bool read(uint64_t first, size_t count, int32_t* out) const override;
  std::string unreadable() const override { return "its source cannot be read"; }

 private:
  const PcmSound& sound_;
};

// A raw or a WAVE file, read a piece at a time and never held whole.
class FileSource : public PcmSource {
 public:
  // Opens the file; an empty text, or why it cannot be read as a source
  // ("its source <path> cannot be read", "... is no PCM: <reason>").
  std::string open(const std::string& path, bool raw, const PcmFormat& format);
  // Frames are read from the file a window of up to 256 KiB at a time, so
  // that the comparison's passes over a short sound take one read each.
  bool read(uint64_t first, size_t count, int32_t* out) const override;
  std::string unreadable() const override { return "its source " + path_ + " cannot be read"; }

 private:
  // Reads into bytes_ what lies from `at` on, at most `length` bytes:
  // false when the file ends before `needed` of them.
  bool readFully(uint64_t at, size_t length, size_t needed) const;

  std::string path_;
  InputFile file_;
  PcmFormat format_;
  uint64_t at_ = 0;
  mutable std::unique_ptr<uint8_t[]> bytes_;
  mutable size_t room_ = 0;        // the bytes it holds room for
  mutable uint64_t windowAt_ = 0;  // where bytes_ lies in the file, once read
  mutable size_t window_ = 0;      // the bytes of it read
};
