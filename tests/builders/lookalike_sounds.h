// Raw sounds whose first bytes look like something else: MPEG frames, or
// the header of a WAVE, AIFF, .snd, VOC, ID3, Ogg or FLAC file. An encoder
// that guesses the format of its input from the content reads them wrong.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace lookalike {

constexpr uint32_t kRate = 11025;

// Two seconds of a 440 Hz tone at kRate, 16-bit little-endian or 8-bit unsigned.
inline std::string tone(int bits) {
  ByteWriter w;
  for (uint32_t k = 0; k < 2 * kRate; ++k) {
    const double v = 0.3 * std::sin(2 * M_PI * 440 * k / kRate);
    if (bits == 8) w.u8(static_cast<uint32_t>(std::lround(128 + 127 * v)));
    else w.u16le(static_cast<uint16_t>(std::lround(32767 * v)));
  }
  return w;
}

// The sound with a four-byte MPEG frame header at the start of every frame
// of `length` bytes, so that it goes on looking like frames.
inline std::string framed(std::string sound, const std::string& header, size_t length) {
  for (size_t at = 0; at + header.size() <= sound.size(); at += length) sound.replace(at, header.size(), header);
  return sound;
}

// The sound with `head` in place of its first bytes.
inline std::string headed(std::string sound, const std::string& head) { return sound.replace(0, head.size(), head); }

// An 80-bit IEEE extended number of a whole rate below 65536, as AIFF stores it.
inline std::string extended(uint32_t rate) {
  int exponent = 31;
  uint64_t mantissa = rate;
  while (!(mantissa & 0x80000000u)) mantissa <<= 1, --exponent;
  return ByteWriter().u16be(16383 + exponent).u32be(static_cast<uint32_t>(mantissa)).u32be(0);
}

struct Lookalike {
  const char* name;
  std::string sound;
};

// Every look-alike made of a tone of `bits`; each header claims another
// format than the sound's (44100 Hz, stereo, another width).
inline std::vector<Lookalike> lookalikes(int bits) {
  const std::string plain = tone(bits);
  const uint32_t size = static_cast<uint32_t>(plain.size());
  ByteWriter wave;
  wave.tag("RIFF").u32le(size - 8).tag("WAVE").tag("fmt ").u32le(16).u16le(1).u16le(2).u32le(44100).u32le(88200);
  wave.u16le(2).u16le(8).tag("data").u32le(size - 44);
  ByteWriter aiff;
  aiff.tag("FORM").u32be(size - 8).tag("AIFF").tag("COMM").u32be(18).u16be(2).u32be(size / 4).u16be(8).raw(extended(44100));
  aiff.tag("SSND").u32be(size - 46).u32be(0).u32be(0);
  ByteWriter snd;
  snd.tag(".snd").u32be(24).u32be(size - 24).u32be(2).u32be(44100).u32be(2);
  // Creative Voice 1.20 with a block of type 9: 16-bit PCM at 11025 Hz.
  ByteWriter voc;
  voc.raw("Creative Voice File\x1a").u16le(26).u16le(0x0114).u16le((~0x0114u + 0x1234u) & 0xffff);
  voc.u8(9).u24le(size - 30).u32le(11025).u8(16).u8(1).u16le(4).zeros(4);
  ByteWriter flac;
  flac.tag("fLaC").u8(0x80).u24le(0).u8(0x22).u16be(4096).u16be(4096).zeros(6).u32be(44100 << 12 | 1 << 9 | 15 << 4);
  return {
      {"MPEG-1 layer III frames (FF FB)", framed(plain, "\xff\xfb\x90\x64", 417)},
      {"MPEG-2 layer III frames (FF F3)", framed(plain, "\xff\xf3\x90\x64", 261)},
      {"MPEG-2.5 layer III frames (FF E3)", framed(plain, "\xff\xe3\x90\x64", 522)},
      {"MPEG-1 layer I frames (FF FE)", framed(plain, "\xff\xfe\xb7\x04", 356)},
      {"a WAVE header", headed(plain, wave)},
      {"an AIFF header", headed(plain, aiff)},
      {"a .snd header", headed(plain, snd)},
      {"a VOC header", headed(plain, voc)},
      {"an ID3 tag", headed(plain, std::string("ID3\x03\0\0\0\0\x02\0", 10))},
      {"an Ogg page", headed(plain, std::string("OggS\0\x02", 6))},
      {"a FLAC header", headed(plain, flac)},
  };
}

}  // namespace lookalike
