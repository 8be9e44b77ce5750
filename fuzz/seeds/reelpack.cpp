// Animations with frame objects, with and without an index file, with a
// direct audio stream and with "IACT" and "PSAD" tracks. The first byte of
// each seed tells the harness whether an index file is present.
#include "animation.h"
#include "seeds.h"

namespace {

using namespace anim;

std::string withoutIndex(const std::string& file) { return std::string(1, 0) + file; }
std::string withIndex(const std::string& file) { return std::string(1, 1) + file; }

// One direct-stream block: BE length, shift byte, a code per sample of its
// 1024 stereo pairs, one escaped sample among them (0x80 is the escape, so
// the plain codes avoid it).
std::string streamBlock() {
  ByteWriter codes;
  codes.u8(0x21);
  for (int i = 0; i < 2047; ++i) codes.u8(static_cast<uint8_t>(i * 37) == 0x80 ? 0x7F : static_cast<uint8_t>(i * 37));
  codes.u8(0x80).u8(0x12).u8(0x34);
  return ByteWriter().u16be(static_cast<uint32_t>(codes.size())).raw(codes);
}

void make(const SeedSet& seeds) {
  const std::string object = "frame object bytes, frame object bytes";
  const std::string frames = file(
      2, {frame({chunk("FOBJ", object), chunk("XTRA", "odd")}), frame({chunk("FOBJ", "x"), chunk("FOBJ", "second")})});
  seeds.add("objects", withoutIndex(frames));
  seeds.add("objects-indexed", withIndex(frames));
  seeds.add("psad-track", withoutIndex(file(3, toneFrames(3, object))));
  seeds.add("psad-track-indexed", withIndex(file(2, toneFrames(2, object))));

  const std::string samples = tone(300, 0, 600);
  ImusExtras extras;
  extras.textsBefore = 1;
  extras.textAfter = true;
  extras.stop = true;
  seeds.add("iact-tracks", withoutIndex(file(2, {frame({iactTrack(1, 1, 0, 2, imus(8, 22050, 1) + samples),
                                                        iactTrack(101, 2, 0, 1, imus(12, 11025, 2, extras) + samples)}),
                                                 frame({iactTrack(1, 1, 1, 2, samples)})})));
  seeds.add("iact-widths", withoutIndex(file(1, {frame({iactTrack(2, 3, 0, 1, imus(8, 22050, 2) + samples),
                                                        iactTrack(3, 4, 0, 1, imus(16, 22050, 2) + samples),
                                                        psad(5, 0, 2, 90, 0, saud() + "")})})));
  seeds.add("mixed-audio", withoutIndex(file(1, {frame({iactStream(streamBlock()), psad(1, 0, 1, 9, 0, saud())})})));
  seeds.add("direct-stream", withoutIndex(file(1, {frame({chunk("FOBJ", object), iactStream(streamBlock())})})));
  seeds.add("header-only", withoutIndex(file(0, {})));
}

const SeedRegistrar registrar("reelpack", make);

}  // namespace
