// Runs whose outputs the filesystem has no room for are refused before they
// write anything, with what they need; files whose entries overlap make
// far more than they take. (discrip and romrip have theirs beside their
// images' builders.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "crunch.h"
#include "pak.h"
#include "sandbox.h"
#include "small_filesystem.h"
#include "space_refusal.h"
#include "speech_cluster.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

constexpr uint64_t kDisk = 256 * 1024;
constexpr uint32_t kPiece = 40000;  // the bytes that every overlapping entry takes

// A Macintosh data file whose records all name the same bytes.
std::string overlappingMacData(const std::vector<std::string>& names) {
  ByteWriter w;
  w.u32be(8 + kPiece).u32be(40 * static_cast<uint32_t>(names.size())).raw(std::string(kPiece, 'm'));
  for (const std::string& name : names) w.u32be(8).u32be(kPiece).raw(name).zeros(32 - name.size());
  return w;
}

// A resource file of `count` records that are all the same bytes (no WAVE).
std::string overlappingResources(uint32_t count) {
  ByteWriter w;
  w.raw(std::string(kPiece, 'r'));
  for (uint32_t i = 0; i < count; ++i) w.u32le(0).u32le(kPiece);
  return w.u32le(kPiece).u32le(count);
}

// queen.tbl of the first edition (its directory at 8, its data file of
// 22677657 bytes) with entries that all name the same data.
std::string overlappingQueenTable(uint32_t count) {
  ByteWriter w;
  w.tag("QTBL").u32be(1).u16be(count);
  for (uint32_t i = 0; i < count; ++i) w.raw("ENTRY" + std::to_string(i)).zeros(12 - 6).u8(0).u32be(0).u32be(kPiece);
  return w;
}

struct Case {
  std::string tool;
  std::vector<std::string> args;
  std::function<void(const Sandbox&)> prepare;  // large inputs go outside the small disk, to ../control
  uint64_t need;  // 0: the run has room
};

TEST(FreeSpace, ARunWithoutRoomIsRefusedBeforeItWritesAnything) {
  const std::string whole(4 * kPiece, 'u');
  const Case cases[] = {
      {"bundlepeek", {"../control/a.pak", "-x"},
       [](const Sandbox& b) {
         b.write("../control/a.pak",
                  pakArchive({{"ONE", std::string(4 * kPiece, '1')}, {"TWO", std::string(3 * kPiece, '2')}},
                             PakEnding::EmptyName));
       },
       7 * kPiece},
      {"macunfold", {"../control/data"},
       [](const Sandbox& b) {
         b.write("../control/data", overlappingMacData({"A", "B", "C", "D", "E", "F", "G", "H"}));
       },
       8 * kPiece},
      // each member takes the place of the one before it: two at a time
      {"macunfold", {"../control/data"},
       [](const Sandbox& b) {
         b.write("../control/data", overlappingMacData({"SAME", "SAME", "SAME", "SAME", "SAME", "SAME"}));
       },
       0},
      {"uncrunch", {"x", "y"},
       [&](const Sandbox& b) {
         b.write("x", crunch(whole));
         b.write("y", crunch(whole));
       },
       8 * kPiece},
      // tempfile.wav beside out.res, which holds every record copied
      {"respack", {"--flac", "../control/sounds.res"},
       [](const Sandbox& b) { b.write("../control/sounds.res", overlappingResources(8)); },
       9 * kPiece + 8 * 8 + 8},
      // tempfile.dat and queen.1c both hold every entry
      {"tblpack", {"--flac", "../control/queen.1"},
       [](const Sandbox& b) {
         b.write("queen.tbl", overlappingQueenTable(4));
         b.write("../control/queen.1", std::string(kPiece, 'q'));
         std::filesystem::resize_file(b.path("../control/queen.1"), 22677657);
       },
       2 * 4 * kPiece + 7 + 15 + 2 * 21 * 4},
      // one sample of a few words that unpacks to 300000 bytes of tempfile.raw
      {"duetpack", {"--speech-only"},
       [](const Sandbox& b) {
         b.write("SPEECH/SPEECH1.CLU",
                 speech::cluster({speech::packed(300000, {-32768, 1, -32768, 1, -32768, 1, -32768, 1, -32768, 1})}));
       },
       300000 + 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool + (c.need ? "" : ", with room"));
    Sandbox box;
    const harness::SmallFileSystem disk(box.dir(), kDisk);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    c.prepare(box);
    const auto before = box.files();
    const std::string refusal = harness::spaceRefusal(box, c.need);
    const RunResult r = box.run(c.tool, c.args);
    if (c.need == 0) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.err, refusal);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(box.files(), before);
    EXPECT_TRUE(box.encoderCalls().empty());
  }
}

}  // namespace
