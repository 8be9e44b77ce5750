// The real encoders as parameters of a test: the tool's mode word, the
// output it writes, and the codec its streams decode with; and the runs of
// a tool with them, with and without --verify and several jobs.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/sound/sound_decoder.h"

struct RealEncoder {
  const char* mode;
  const char* output;
  Codec codec;
  const char* name;  // of the test case: mp3, ogg or flac
};

// What a failing case shows of its parameter.
inline void PrintTo(const RealEncoder& encoder, std::ostream* out) { *out << encoder.name; }

// A run of a tool with a real encoder: plain, with --verify, or with
// --verify and four jobs.
struct RealRun {
  RealEncoder encoder;
  bool verify;
  bool jobs;
  std::string name;  // mp3, mp3_verify, mp3_verify_jobs4, ...

  // "--verify" and "--jobs 4" as this run has them.
  std::vector<std::string> options() const {
    std::vector<std::string> words;
    if (verify) words.push_back("--verify");
    if (jobs) words.insert(words.end(), {"--jobs", "4"});
    return words;
  }
  // The arguments of a tool with the shared encoder options: the mode word,
  // then the run's options (directly after it, where FLAC mode wants them;
  // after `encoderOptions` in the other modes), then `rest`.
  std::vector<std::string> args(const std::vector<std::string>& encoderOptions,
                                const std::vector<std::string>& rest) const {
    std::vector<std::string> all = {encoder.mode};
    const std::vector<std::string> own = options();
    if (encoder.codec == Codec::Flac) all.insert(all.end(), own.begin(), own.end());
    all.insert(all.end(), encoderOptions.begin(), encoderOptions.end());
    if (encoder.codec != Codec::Flac) all.insert(all.end(), own.begin(), own.end());
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  }
};

inline void PrintTo(const RealRun& run, std::ostream* out) { *out << run.name; }

// Each encoder of `encoders` plain, with --verify, and with --verify and four jobs.
inline std::vector<RealRun> realRuns(const std::vector<RealEncoder>& encoders) {
  std::vector<RealRun> runs;
  for (const RealEncoder& e : encoders) {
    runs.push_back({e, false, false, e.name});
    runs.push_back({e, true, false, std::string(e.name) + "_verify"});
    runs.push_back({e, true, true, std::string(e.name) + "_verify_jobs4"});
  }
  return runs;
}

// The three encoders of a tool whose outputs are named `mp3`, `ogg` and `flac`.
inline std::vector<RealEncoder> threeEncoders(const char* mp3, const char* ogg, const char* flac) {
  return {{"--mp3", mp3, Codec::Mp3, "mp3"}, {"--vorbis", ogg, Codec::Vorbis, "ogg"}, {"--flac", flac, Codec::Flac, "flac"}};
}

inline std::string realRunName(const testing::TestParamInfo<RealRun>& info) { return info.param.name; }
