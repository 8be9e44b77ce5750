// Two animations for the reelpack demo: one with a sound track and no index
// file, one with an index file.
#include "animation.h"
#include "samples.h"

namespace {

// A frame object that looks like a small picture: bands that move with the frame.
std::string picture(int frameNumber) {
  std::string pixels;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 160; ++x) pixels += static_cast<char>(((x + y + 3 * frameNumber) / 8) * 16 + (x * y) % 5);
  }
  return pixels;
}

void makeAnimations(const std::string& dir) {
  const uint16_t frameCount = 20;
  std::vector<std::string> frames = anim::toneFrames(frameCount, picture(0));
  writeSample(dir, "anim/intro.san", anim::file(frameCount, frames));

  std::vector<std::string> credits;
  for (int f = 0; f < 4; ++f) credits.push_back(anim::frame({anim::chunk("FOBJ", picture(f))}));
  writeSample(dir, "anim/credits.san", anim::file(4, credits));
  writeSample(dir, "anim/credits.flu", std::string(804 + 4 * 4, '\0'));
}

const SampleRegistrar registrar("reelpack", makeAnimations);

}  // namespace
