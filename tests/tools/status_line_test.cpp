// The status line stays in view on a terminal: it is cleared only for what
// else reaches the terminal and drawn again right after. How much of a run
// it is seen is judged by what the terminal shows at the moments the
// encoders start and end (the fake encoders' probes in the byte stream), not
// by timing, so that a loaded machine cannot change the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation.h"
#include "bytes.h"
#include "sandbox.h"
#include "terminal.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// A cluster of `count` sounds of three samples each.
std::string cluster(uint32_t count) {
  ByteWriter w;
  w.u32le(count).u32be(0xFFF0FFF0);
  for (uint32_t k = 0; k < count; ++k) w.u32le(8 + 8 * count + 4 * k).u32le(3);
  for (uint32_t k = 0; k < count; ++k) w.u16le(static_cast<uint16_t>(k)).raw("\x01\x09");
  return w;
}

// Whether a status line of `unit` is drawn right after each line that
// begins with `start`; the number of such lines.
size_t expectDrawnAfterEachLine(const std::string& bytes, const std::string& start, const std::string& unit) {
  size_t lines = 0;
  for (size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at + 1), ++lines) {
    const size_t end = bytes.find('\n', at);
    const size_t clear = end == std::string::npos ? end : bytes.find("\x1b[K", end);
    const std::string drawn = clear == std::string::npos ? "" : bytes.substr(end + 1, clear - end - 1);
    EXPECT_TRUE(drawn.size() > 1 && drawn[0] == '\r' && drawn.find(" " + unit + " (") != std::string::npos)
        << testing::PrintToString(bytes.substr(at));
  }
  return lines;
}

TEST(StatusLine, StaysInViewWhileTheEncodersRun) {
  constexpr uint32_t kSounds = 12;
  struct Case {
    std::vector<std::string> args;
    bool quiet;          // the encoders print nothing
    size_t clearsAtMost;  // times the line is cleared, the last one included
  };
  const Case cases[] = {
      {{"--vorbis", "--silent", "x.clu"}, true, 1},  // never cleared between sounds
      {{"--mp3", "--silent", "x.clu"}, true, 1},
      {{"--mp3", "--silent", "--jobs", "4", "x.clu"}, true, 1},
      // What a silent encoder prints all the same, and what encoders run side
      // by side print, is shown after it ends: cleared for it, then drawn again.
      {{"--mp3", "--silent", "x.clu"}, false, kSounds + 1},
      {{"--vorbis", "--jobs", "4", "x.clu"}, false, kSounds + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.quiet ? ", quiet encoders" : ""));
    Sandbox box;
    box.write("x.clu", cluster(kSounds));
    if (c.quiet) box.setEnv("FAKE_ENCODER_QUIET", "1");
    box.onTerminal();
    box.probeTerminal();
    const RunResult r = box.run("clupack", c.args);
    EXPECT_EQ(r.status, 0);
    const harness::TerminalBytes parts = harness::partTerminalBytes(r.out);
    EXPECT_EQ(parts.fault, "");
    ASSERT_EQ(parts.probes, 2 * kSounds);
    const double share = static_cast<double>(parts.probesShown) / static_cast<double>(parts.probes);
    RecordProperty("share" + std::to_string(&c - cases), std::to_string(share));
    EXPECT_GE(share, 0.8) << parts.probesShown << " of " << parts.probes;
    EXPECT_LE(parts.clears, c.clearsAtMost);
  }
}

// An encoder that prints on the terminal itself has the line cleared before
// it starts, and the line is drawn again under what it printed.
TEST(StatusLine, ComesBackUnderWhatAnEncoderPrinted) {
  Sandbox box;
  box.write("x.clu", cluster(3));
  box.onTerminal();
  const RunResult r = box.run("clupack", {"--vorbis", "x.clu"});
  EXPECT_EQ(r.status, 0);
  const harness::TerminalBytes parts = harness::partTerminalBytes(r.out);
  EXPECT_EQ(parts.fault, "");
  EXPECT_EQ(expectDrawnAfterEachLine(r.out, "fake oggenc", "sounds"), 3u);
}

// After every "frame: N" line of reelpack the status line is drawn again.
TEST(StatusLine, DrawnAgainAfterEveryFrameLine) {
  std::vector<std::string> frames;
  for (int k = 0; k < 6; ++k) frames.push_back(anim::frame({anim::chunk("FOBJ", "object " + std::to_string(k))}));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.san", "in", "out"}, std::vector<std::string>{"--jobs", "3", "a.san", "in", "out"}}) {
    SCOPED_TRACE(args[0]);
    Sandbox box;
    box.write("in/a.san", anim::file(6, frames));
    box.makeDir("out");
    box.onTerminal();
    const RunResult r = box.run("reelpack", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(harness::partTerminalBytes(r.out).fault, "");
    EXPECT_EQ(expectDrawnAfterEachLine(r.out, "frame: ", "frames"), 6u);
  }
}

}  // namespace
