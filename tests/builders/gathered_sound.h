// A sink that gathers what a WAVE stream hands on into one sound, to be
// set beside the same file read whole.
#pragma once

#include "support/sound/pcm.h"

struct GatheredSound : PcmSink {
  PcmSound sound;
  void begin(const PcmFormat& format) override {
    sound.rate = format.rate, sound.channels = format.channels, sound.bits = format.bits;
  }
  void take(const int32_t* samples, size_t frames) override {
    sound.samples.insert(sound.samples.end(), samples, samples + frames * static_cast<size_t>(sound.channels));
  }
};
