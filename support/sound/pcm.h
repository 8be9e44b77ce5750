// PCM sounds in memory: headerless sample files of a stated format, and RIFF
// WAVE files of integer PCM, read through the checked byte view. Both are
// untrusted input: a file that does not hold what it claims gives a reason,
// never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/core/byteview.h"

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
std::string readRawPcm(const ByteView& bytes, const PcmFormat& format, PcmSound& sound);

// Reads a RIFF WAVE file: the "fmt " chunk (PCM, or an extensible format of
// PCM) of 8 to 32 bits, and the "data" chunk after it. A data chunk that
// claims more bytes than follow (as a decoder writing to a pipe leaves it)
// ends with the file. Returns an empty text, or what is wrong with it.
std::string readWavePcm(const ByteView& bytes, PcmSound& sound);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
