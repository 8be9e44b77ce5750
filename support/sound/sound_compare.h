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
#pragma once

#include <string>

#include "support/sound/pcm.h"
#include "support/sound/sound_decoder.h"

// An empty text when `decoded` follows `source`, else why not, e.g.
// "level 4.9 times the source" or "length 100 of 11025 samples".
std::string compareSound(Codec codec, const PcmSound& source, const PcmSound& decoded);
