// Decoding an encoded sound with its codec's own decoder (lame, oggdec,
// flac), started through the process helper, into PCM in memory.
#pragma once

#include <cstddef>
#include <string>

#include "support/sound/pcm.h"

enum class Codec { Mp3, Vorbis, Flac };

// Decodes `encodedPath` and reads the WAVE file that the decoder writes to
// its standard output; at most `limit` bytes of it, so that no stream makes
// the reader take memory without bound. Nothing is printed and no file is
// written. Returns an empty text, or why the sound did not decode. Safe to
// call from several threads at once.
std::string decodeSound(Codec codec, const std::string& encodedPath, size_t limit, PcmSound& sound);
