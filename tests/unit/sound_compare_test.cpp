// How closely a decoded sound must follow its source: what each codec may
// change (lame's delay, padding, mono mix and resampling) passes, and each
// kind of damage fails with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "support/sound/sound_compare.h"

namespace {

// A tone of `hz` at half of full scale, 16-bit, each channel a little
// higher than the one before; `delay` frames of silence in front.
PcmSound tone(int rate, double seconds, int channels = 1, double hz = 440, size_t delay = 0, size_t padding = 0) {
  PcmSound s;
  s.rate = rate;
  s.channels = channels;
  s.bits = 16;
  const size_t frames = static_cast<size_t>(seconds * rate);
  s.samples.assign((delay + frames + padding) * static_cast<size_t>(channels), 0);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double v = 16384 * std::sin(2 * M_PI * hz * (1 + 0.5 * c) * static_cast<double>(f) / rate);
      s.samples[(delay + f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int32_t>(std::lround(v));
    }
  }
  return s;
}

// A sound without a period (a fixed pseudo-random sequence at a quarter of
// full scale), `delay` frames of silence in front.
PcmSound noise(int rate, double seconds, size_t delay = 0, size_t padding = 0) {
  PcmSound s;
  s.rate = rate;
  s.channels = 1;
  s.bits = 16;
  const size_t frames = static_cast<size_t>(seconds * rate);
  s.samples.assign(delay + frames + padding, 0);
  uint32_t state = 12345;
  for (size_t f = 0; f < frames; ++f) {
    state = state * 1664525u + 1013904223u;
    s.samples[delay + f] = (static_cast<int32_t>(state >> 16) - 32768) / 4;
  }
  return s;
}

PcmSound changed(PcmSound s, const std::function<void(PcmSound&)>& change) {
  change(s);
  return s;
}

PcmSound scaled(PcmSound s, double factor) {
  for (int32_t& v : s.samples) v = static_cast<int32_t>(std::lround(v * factor));
  return s;
}

// The channels' mean, as lame's mono mode makes it.
PcmSound mono(const PcmSound& s) {
  PcmSound m = s;
  m.channels = 1;
  m.samples.resize(s.frames());
  for (size_t f = 0; f < s.frames(); ++f) m.samples[f] = (s.samples[2 * f] + s.samples[2 * f + 1]) / 2;
  return m;
}

// The comparison fed `piece` decoded frames at a time, as a decoder's
// output arrives.
std::string inPieces(Codec codec, const PcmSound& source, const PcmSound& decoded, size_t piece) {
  const MemorySource from(source);
  SoundComparison comparison(codec, from);
  comparison.begin({decoded.bits, true, true, decoded.channels, decoded.rate});
  const size_t width = static_cast<size_t>(decoded.channels);
  for (size_t at = 0; at < decoded.frames(); at += piece) {
    comparison.take(decoded.samples.data() + at * width, std::min(piece, decoded.frames() - at));
  }
  return comparison.finish();
}

// The second's tone as lame decodes it: its delay in front, its padding after.
PcmSound delayed(const PcmSound& s) { return tone(s.rate, static_cast<double>(s.frames()) / s.rate, 1, 440, 576, 600); }

TEST(SoundCompare, WhatEachCodecMayChangePasses) {
  struct Case {
    const char* name;
    Codec codec;
    PcmSound source;
    PcmSound decoded;
  };
  const PcmSound second = tone(11025, 1);
  const PcmSound stereo = tone(22050, 0.5, 2);
  const Case cases[] = {
      {"the same samples", Codec::Flac, second, second},
      {"Vorbis within its precision", Codec::Vorbis, second, scaled(second, 1.05)},
      {"lame's delay and padding", Codec::Mp3, second, delayed(second)},
      {"lame's mono mix", Codec::Mp3, stereo, mono(tone(22050, 0.5, 2, 440, 576, 300))},
      {"lame's resampling", Codec::Mp3, tone(10000, 1), tone(11025, 1, 1, 440, 576, 500)},
      {"a steady tone at any of its periods", Codec::Mp3, tone(8000, 0.2), tone(8000, 0.2, 1, 440, 576, 400)},
      {"near silence, dropped", Codec::Vorbis, scaled(second, 1.0 / 2048), scaled(second, 0)},
      {"an offset alone, delayed", Codec::Mp3, changed(second, [](PcmSound& s) { s.samples.assign(s.samples.size(), -2048); }),
       changed(delayed(second), [](PcmSound& s) { std::fill(s.samples.begin() + 576, s.samples.end(), -2048); })},
      {"a sound of three samples", Codec::Mp3, tone(11025, 3.0 / 11025), tone(11025, 0.1, 1, 440, 576)},
      // Lags away from lame's are searched when none near it fits.
      {"40 frames more delay than lame's", Codec::Mp3, noise(11025, 1), noise(11025, 1, 616, 600)},
      {"1500 frames more delay than lame's", Codec::Mp3, noise(11025, 1), noise(11025, 1, 2076, 600)},
      {"less delay than lame's", Codec::Mp3, noise(11025, 1), noise(11025, 1, 0, 600)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareSound(c.codec, c.source, c.decoded), "") << c.name;
    EXPECT_EQ(inPieces(c.codec, c.source, c.decoded, 333), "") << c.name;
  }
}

TEST(SoundCompare, DamageFailsWithItsReason) {
  struct Case {
    Codec codec;
    PcmSound source;
    PcmSound decoded;
    std::string reason;
  };
  const PcmSound second = tone(11025, 1);
  const Case cases[] = {
      {Codec::Mp3, second, scaled(delayed(second), 1.3), "level 1.3 times the source"},
      {Codec::Mp3, second, tone(11025, 0.5, 1, 440, 576, 600), "length 6688 of 11025 samples"},
      // Samples of 11025 Hz told to be of 22050 Hz: half as long, an octave up.
      {Codec::Mp3, second, tone(22050, 0.5, 1, 880, 576, 600), "length 12201 of 22050 samples"},
      {Codec::Mp3, second, tone(11025, 1, 2, 440, 576, 600), "channels 2 of 1"},
      {Codec::Vorbis, second, tone(11025, 1, 1, 440, 0, 1), "length 11026 of 11025 samples"},
      {Codec::Vorbis, second, tone(22050, 0.5), "rate 22050 of 11025 Hz"},
      // lame resamples to a rate of MP3 only, and by a factor of 8 at most.
      {Codec::Mp3, second, tone(10000, 1, 1, 440, 576), "rate 10000 of 11025 Hz"},
      {Codec::Mp3, tone(1000, 1), tone(48000, 0.1), "rate 48000 of 1000 Hz"},
      {Codec::Vorbis, tone(11025, 1, 2), second, "channels 1 of 2"},
      {Codec::Vorbis, scaled(second, 1.0 / 2048), second, "level 0.35 of full scale for a source near silence"},
      {Codec::Flac, second, changed(second, [](PcmSound& s) { s.samples[7] += 1; }), "sample 7 differs from the source"},
      {Codec::Flac, second, tone(11025, 1, 1, 440, 0, 1), "length 11026 of 11025 samples"},
      {Codec::Flac, changed(second, [](PcmSound& s) { s.bits = 8; }), second, "bits 16 of 8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareSound(c.codec, c.source, c.decoded), c.reason);
    EXPECT_EQ(inPieces(c.codec, c.source, c.decoded, 333), c.reason);
  }
  // Another tone at the same level correlates at no lag, also where the
  // decoded sound ends before the lags searched.
  const std::string other = compareSound(Codec::Mp3, second, tone(11025, 1, 1, 660, 576, 600));
  EXPECT_EQ(other.rfind("correlation ", 0), 0u) << other;
  EXPECT_NE(compareSound(Codec::Mp3, tone(11025, 0.1), tone(11025, 0.1, 1, 660, 576, 100)), "");
}

}  // namespace
