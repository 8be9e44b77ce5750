// Builders for animation files: chunks (tag, BE size, body, pad byte after
// an odd body), frames, the file header, and the audio chunks ("IACT"
// direct-stream and track chunks, "PSAD" chunks) with their headers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace anim {

inline std::string chunk(const char (&tag)[5], const std::string& body, uint8_t pad = 0) {
  ByteWriter w;
  w.tag(tag).u32be(static_cast<uint32_t>(body.size())).raw(body);
  if (body.size() & 1) w.u8(pad);
  return w;
}

inline std::string join(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += p;
  return all;
}

// A "FRME" chunk holding the given chunks; its size field is their length
// unless given.
inline std::string frameSized(uint32_t size, const std::vector<std::string>& chunks) {
  return ByteWriter().tag("FRME").u32be(size).raw(join(chunks));
}
inline std::string frame(const std::vector<std::string>& chunks) {
  return frameSized(static_cast<uint32_t>(join(chunks).size()), chunks);
}

constexpr uint32_t kDefaultSize = 0xFFFFFFFF;

// File tag, BE size A (the file length - 8 unless given), the header chunk
// of 9 bytes (BE 0x0102, LE frame count, BE 0x0304, "hdr"; odd, and no pad
// byte follows it), then the frames.
inline std::string file(uint16_t frameCount, const std::vector<std::string>& frames,
                        uint32_t animSize = kDefaultSize) {
  ByteWriter header;
  header.u16be(0x0102).u16le(frameCount).u16be(0x0304).raw("hdr");
  const std::string body = ByteWriter().tag("AHDR").u32be(static_cast<uint32_t>(header.size())).raw(header).str() +
                           join(frames);
  const uint32_t size = animSize == kDefaultSize ? static_cast<uint32_t>(body.size()) : animSize;
  return ByteWriter().tag("ANIM").u32be(size).raw(body);
}

// "IACT" of the direct stream: 8, 46, 0, track_flags 0, ten bytes, stream bytes.
inline std::string iactStream(const std::string& streamBytes, uint8_t pad = 0) {
  return chunk("IACT", ByteWriter().u16le(8).u16le(46).u16le(0).u16le(0).zeros(10).raw(streamBytes), pad);
}

// A block of the direct stream, for 1024 pairs: the shift byte, the codes.
// Its BE length counts the rest.
inline std::string directBlock(uint8_t shifts, const std::string& codes) {
  return ByteWriter().u16be(static_cast<uint32_t>(1 + codes.size())).u8(shifts).raw(codes);
}

// "IACT" track chunk: 8, 46, 0, track_flags, track number, chunk index,
// chunk count, 4 unused bytes, then (on the first chunk) the "iMUS" header
// and the sample bytes.
inline std::string iactTrack(uint16_t trackFlags, uint16_t track, uint16_t index, uint16_t count,
                             const std::string& payload) {
  ByteWriter w;
  w.u16le(8).u16le(46).u16le(0).u16le(trackFlags).u16le(track).u16le(index).u16le(count).u32le(0);
  return chunk("IACT", w.raw(payload));
}

struct ImusExtras {
  int textsBefore = 0;     // "TEXT" chunks before "REGN" (at most two are read)
  bool textAfter = false;  // a "TEXT" after "REGN"
  bool secondRegn = false;  // a further "REGN" after that "TEXT"
  bool stop = false;       // a "STOP" before "DATA"
};

// The "iMUS" header of a first track chunk, up to the start of the samples.
inline std::string imus(uint32_t bits, uint32_t rate, uint32_t channels, ImusExtras extras = {}) {
  ByteWriter w;
  w.tag("iMUS").u32be(0).tag("MAP ").u32be(0);
  w.tag("FRMT").u32be(20).zeros(8).u32be(bits).u32be(rate).u32be(channels);
  for (int i = 0; i < extras.textsBefore; ++i) w.tag("TEXT").u32be(5).raw("title");  // odd: skipped without pad
  w.tag("REGN").u32be(8).fill(8, 0xEE);
  if (extras.textAfter) w.tag("TEXT").u32be(3).raw("end");
  if (extras.secondRegn) w.tag("REGN").u32be(8).fill(8, 0xEE);
  if (extras.stop) w.tag("STOP").u32be(4).fill(4, 0xEE);
  w.tag("DATA").u32be(0);
  return w;
}

// "PSAD": LE track number, chunk index, chunk count, an unused value, then
// volume and pan bytes, then (on the first chunk) the "SAUD" header and the
// sample bytes.
inline std::string psad(uint16_t track, uint16_t index, uint16_t count, uint8_t volume, uint8_t pan,
                        const std::string& payload, uint8_t pad = 0) {
  ByteWriter w;
  w.u16le(track).u16le(index).u16le(count).u16le(0).u8(volume).u8(pan);
  return chunk("PSAD", w.raw(payload), pad);
}

// The "SAUD" header of a first "PSAD" chunk; the "STRK" body is skipped by its size.
inline std::string saud(const std::string& strkBody = "strk!") {
  return ByteWriter().tag("SAUD").u32be(0).tag("STRK").u32be(static_cast<uint32_t>(strkBody.size()))
      .raw(strkBody).tag("SDAT").u32be(0);
}

// `count` 8-bit unsigned samples of a sine tone of `hz` at 22050 Hz, from sample `first` on.
inline std::string tone(double hz, size_t first, size_t count) {
  std::string bytes;
  for (size_t k = first; k < first + count; ++k) {
    bytes += static_cast<char>(128 + static_cast<int>(90 * std::sin(2 * M_PI * hz * static_cast<double>(k) / 22050)));
  }
  return bytes;
}

// `frameCount` frames at 10 frames a second, each with a frame object and
// one chunk of a "PSAD" track holding a tone of a tenth of a second.
inline std::vector<std::string> toneFrames(uint16_t frameCount, const std::string& object) {
  std::vector<std::string> frames;
  for (uint16_t f = 0; f < frameCount; ++f) {
    const std::string samples = tone(440, 2205 * size_t{f}, 2205);
    frames.push_back(frame({chunk("FOBJ", object), psad(1, f, frameCount, 200, 0, f == 0 ? saud() + samples : samples)}));
  }
  return frames;
}

}  // namespace anim
