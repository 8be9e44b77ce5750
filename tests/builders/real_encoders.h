// The three real encoders as parameters of a test: the tool's mode word, the
// output it writes, the decoder that reads it back, and how far the decoded
// length may stray from the sound's.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct RealEncoder {
  const char* mode;
  const char* output;
  const char* decoder;
  long tolerance;  // frames of encoder delay and padding the decoder may keep
};

// The three encoders for a tool whose outputs are named `mp3`, `ogg` and
// `flac`; the MP3 decoder may keep up to two frames of 1152 samples more.
inline auto realEncoders(const char* mp3, const char* ogg, const char* flac) {
  return testing::Values(RealEncoder{"--mp3", mp3, "mp3", 2304}, RealEncoder{"--vorbis", ogg, "ogg", 0},
                         RealEncoder{"--flac", flac, "flac", 0});
}

// Each case named by its decoder.
inline std::string realEncoderName(const testing::TestParamInfo<RealEncoder>& info) { return info.param.decoder; }
