// How closely a decoded sound must follow the PCM its encoder was given.
//
// FLAC is lossless: the same rate, channels, bits and samples. A lossy
// stream (MP3, Vorbis) must keep the rate and the length within the
// codec's padding, and, unless the source is near silence, a level within
// 15 % of the source's and a normalised correlation of at least 0.9 with it
// at the best lag. lame keeps a delay and padding that no tag trims (the
// tools run it with -t), mixes every sound to mono (-m m), and resamples a
// rate that MP3 has not (10000 Hz to 11025 Hz) or that its bitrate cannot
// carry (ABR at low rates): the source is compared mixed and resampled to
// the decoded rate, which must be one of MP3 within a factor of 8 of the
// source's. Byte-swapped, signed-for-unsigned, wrong-rate and half-length
// audio all fail.
//
// The decoded sound is compared as it arrives, frame by frame: the source
// is read from its file where it is wanted, and of the decoded sound only
// what comes before the lag is known is held (the lag is found on the
// source's loudest stretch), so memory stays within the sound's size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/sound/pcm.h"
#include "support/sound/sound_decoder.h"

class SoundComparison : public PcmSink {
 public:
  SoundComparison(Codec codec, const PcmSource& source);
  ~SoundComparison();
  SoundComparison(const SoundComparison&) = delete;
  SoundComparison& operator=(const SoundComparison&) = delete;

  // The decoded sound's format, then its frames.
  void begin(const PcmFormat& decoded) override;
  void take(const int32_t* samples, size_t frames) override;
  // After the last frame: an empty text when the decoded sound follows the
  // source, else why not, e.g. "level 4.9 times the source" or "length 100
  // of 11025 samples".
  std::string finish();

  class Lossy;

 private:
  Codec codec_;
  const PcmSource& source_;
  std::string verdict_;  // set once the outcome is known
  bool decided_ = false;
  // Lossless: the frames compared so far and the first that differs.
  uint64_t frames_ = 0;
  int64_t differs_ = -1;
  std::vector<int32_t> expected_;
  std::unique_ptr<Lossy> lossy_;
};

// The same comparison of two sounds in memory.
std::string compareSound(Codec codec, const PcmSound& source, const PcmSound& decoded);
