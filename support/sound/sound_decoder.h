// Decoding an encoded sound with its codec's own decoder (lame, oggdec,
// flac), started through the process helper, into PCM in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class Codec { Mp3, Vorbis, Flac };

// The program that decodes the codec's streams.
const char* decoderName(Codec codec);

// Decodes `encodedPath` and hands the WAVE file that the decoder writes to
// its standard output to `take`, a piece at a time as it arrives; at most
// `limit` bytes of it, so that no stream keeps the reader without end.
// `expected` is about the size of that file for a sound that decodes as it
// should (only how the pipe is read depends on it). Once the whole output
// was taken, `judge` gives its verdict (an empty text for a good sound).
// Nothing is printed and no file is written. Returns why the sound did not
// decode, else the verdict. Safe to call from several threads at once.
std::string decodeSound(Codec codec, const std::string& encodedPath, uint64_t expected, uint64_t limit,
                        const std::function<void(const uint8_t*, size_t)>& take,
                        const std::function<std::string()>& judge);
