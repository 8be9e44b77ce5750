// discrip, run as a black box on synthetic CD track images that carry the
// CRC-32 of the supported track.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "crc32_patch.h"
#include "disc_image.h"
#include "faults.h"
#include "placed.h"
#include "sandbox.h"
#include "space_refusal.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

constexpr uint32_t kTrackCrc = 0x29EED3C5;
constexpr size_t kCrcPatch = 0x100;  // four bytes no resource uses
constexpr size_t kImageSize = 0x64000;

// The 72 room files.
std::vector<int> roomFileNumbers() {
  std::vector<int> numbers;
  for (int n = 1; n <= 87; ++n) {
    if (n != 21 && n != 48 && (n <= 70 || n == 79 || n == 81 || n == 86 || n == 87)) numbers.push_back(n);
  }
  return numbers;
}

std::string lflName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.LFL", n);
  return name;
}

std::string pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * seed + seed);
  return bytes;
}

// The resources at the positions the tool knows, and what it makes of them.
struct Track {
  std::string charset = pattern(1156, 3);
  std::string global = pattern(4002, 5);
  std::string room1Chunks = boxChunk("box") + roomChunk(10, "skipped") + roomChunk(13, "object image");
  std::string room2Chunks = roomChunk(16, "ls");
  std::string room5Chunks = roomChunk(15, "lc");

  std::string image(size_t size = kImageSize) const {
    std::string bytes = placed({
        {0x659D, charset},
        {0x12000, discResource(0x11, global)},
        {0x15000, room(0x3DC8, room1Chunks)},
        {0x37800, room(0x7C1D, room2Chunks)},
        {0x5B800, room(0x827F, room5Chunks)},
    });
    bytes.resize(size);
    forceCrc32(bytes, kCrcPatch, kTrackCrc);
    return bytes;
  }

  static std::string room(uint16_t length, const std::string& chunks) {
    return roomResource(chunks + roomChunk(11, fillerData(length, chunks)));
  }
  static std::string roomBlock(uint16_t length, const std::string& chunks, const std::string& blocks) {
    return lflBlock("RO", blocks + lflBlock("EN", fillerData(length, chunks)));
  }
  std::string room1() const {
    return roomBlock(0x3DC8, room1Chunks, lflBlock("BX", "box") + lflBlock("OI", "object image"));
  }
  std::string room2() const { return roomBlock(0x7C1D, room2Chunks, lflBlock("LS", "ls")); }
  std::string room5() const { return roomBlock(0x827F, room5Chunks, lflBlock("LC", "lc")); }
};

const char kVerified[] = "ISO contents verified as Loom USA (track 2)\n";

// Standard output up to the given number of files created: the room files,
// "00.LFL" and the charset files, with the report of the chunk that room 1
// skips.
std::string progress(size_t created) {
  std::vector<std::string> names;
  for (int n : roomFileNumbers()) names.push_back(lflName(n));
  names.insert(names.end(), {"00.LFL", "97.LFL", "98.LFL", "99.LFL"});
  std::string lines = kVerified;
  for (size_t i = 0; i < created; ++i) {
    lines += "Creating " + names[i] + "...\n";
    if (i == 0) lines += "extract_resource(room) - unknown resource tag encountered: len 0007 type 0A\n";
  }
  return lines;
}
const char kIncomplete[] =
    "warning: 344 resources of this release are missing from the built-in table; the output is incomplete\n";

// An entry of "00.LFL": a file number byte and an offset dword.
std::string entry(uint8_t file, uint32_t offset) { return ByteWriter().u8(file).u32le(offset).str(); }
const std::string kNoEntry = entry(0xFF, 0xFFFFFFFF);

TEST(Discrip, UsageWithoutAnArgument) {
  Sandbox box;
  const RunResult r = box.run("discrip", {});
  EXPECT_EQ(r.out, "Syntax: discrip <code_##.ISO>\n" + usageTail("discrip"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(box.files().empty());
}

TEST(Discrip, WritesTheRoomIndexAndCharsetFiles) {
  Sandbox box;
  const Track track;
  const std::string image = track.image();
  box.write("track2.iso", image);
  const RunResult r = box.run("discrip", {"track2.iso", "ignored"});
  const std::vector<int> numbers = roomFileNumbers();
  ASSERT_EQ(numbers.size(), 72u);
  EXPECT_EQ(r.out, progress(76) + "All done!\n");
  EXPECT_EQ(r.err, kIncomplete);
  EXPECT_EQ(r.status, 1);  // the table is incomplete; everything it knows was written

  std::map<std::string, std::string> files = box.files();
  EXPECT_EQ(files.size(), 72u + 4 + 1);
  EXPECT_EQ(files["track2.iso"], image);
  EXPECT_EQ(files["01.LFL"], track.room1());
  EXPECT_EQ(files["02.LFL"], track.room2());
  const std::string room5 = track.room5();
  EXPECT_EQ(files["05.LFL"], room5);
  EXPECT_EQ(room5.substr(0, 4), le32(static_cast<uint32_t>(room5.size())));  // 0x8000 or more, upper half 0
  EXPECT_GE(room5.size(), 0x8000u);
  for (int n : numbers) {
    if (n != 1 && n != 2 && n != 5) {
      EXPECT_EQ(files[lflName(n)], "") << n;  // rooms not in the table yet
    }
  }

  const std::string charset = ByteWriter().u16le(0x0488).u16le(0).raw(track.charset);
  for (const char* name : {"97.LFL", "98.LFL", "99.LFL"}) EXPECT_EQ(files[name], charset) << name;

  // Each room is first in its file. File 1 holds scripts 1-3 and 5-43 and
  // costumes 1, 2, 3 and 164 after room 1, file 3 costumes 10, 9 and 11 after
  // room 3 (not in the table yet, so at 0). Everything else is in no file.
  std::vector<std::string> rooms(100, kNoEntry), scripts(200, kNoEntry), costumes(200, kNoEntry);
  for (int n : numbers) rooms[n] = entry(static_cast<uint8_t>(n), 0);
  const uint32_t afterRoom1 = static_cast<uint32_t>(track.room1().size());
  for (int n = 1; n <= 43; ++n) {
    if (n != 4) scripts[n] = entry(1, afterRoom1);
  }
  for (int n : {1, 2, 3, 164}) costumes[n] = entry(1, afterRoom1);
  for (int n : {9, 10, 11}) costumes[n] = entry(3, 0);
  auto part = [](const char* tag, const std::vector<std::string>& entries) {
    std::string bytes = le32(8 + 5 * static_cast<uint32_t>(entries.size())) + tag +
                        le16(static_cast<uint32_t>(entries.size()));
    for (const std::string& e : entries) bytes += e;
    return bytes;
  };
  const std::string index =
      part("0R", rooms) + part("0S", scripts) + part("0C", costumes) + lflBlock("0O", track.global);
  EXPECT_EQ(index.size(), 6532u);
  EXPECT_EQ(files["00.LFL"], index);
}

TEST(Discrip, RefusesInputsBeforeWritingAnything) {
  const Track track;
  std::string wrongCrc = track.image();
  wrongCrc[0x200] ^= 1;
  struct Case {
    const char* name;
    std::string file;  // written as `path` unless empty
    std::string path;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"no such file", "", "missing.iso", "", "Error: unable to open file missing.iso for input!\n"
       "missing.iso: No such file or directory\n"},
      {"empty file", "-", "empty.iso", "", "ISO contents not recognized!\n"},
      {"another CRC", wrongCrc, "track2.iso", "", "ISO contents not recognized!\n"},
      {"the image named as a room file", track.image(), "07.LFL", kVerified,
       "Error: 07.LFL is the input file and would be overwritten!\n"},
      {"the image named as a charset file", track.image(), "99.LFL", kVerified,
       "Error: 99.LFL is the input file and would be overwritten!\n"},
  };
  for (const Case& c : cases) {
    harness::Files input;
    if (!c.file.empty()) input[c.path] = c.file == "-" ? "" : c.file;
    harness::expectRun("discrip", {.name = c.name,
                                   .prepare = harness::writes(input),
                                   .args = {c.path},
                                   .out = c.out,
                                   .err = c.err,
                                   .status = 1,
                                   .files = input});
  }
}

TEST(Discrip, FilesThatCannotBeWritten) {
  const Track track;
  struct Case {
    const char* blocked;
    bool full;  // a link to /dev/full instead of a directory
    std::string err;
    size_t created;  // "Creating" lines printed
  };
  const Case cases[] = {
      {"01.LFL", false, "Error: unable to create 01.LFL!\n01.LFL: Is a directory\n", 0},
      {"02.LFL", true, "Error: unable to write 02.LFL!\n02.LFL: No space left on device\n", 2},
      {"00.LFL", false, "Error: unable to create index file!\n00.LFL: Is a directory\n", 72},
      {"98.LFL", false, "Error: unable to create charset file!\n98.LFL: Is a directory\n", 74},
  };
  for (const Case& c : cases) {
    const auto prepare = [&](Sandbox& box) {
      box.write("track2.iso", track.image());
      if (c.full) {
        box.makeFullDevice(c.blocked);
      } else {
        box.makeDir(c.blocked);
      }
    };
    harness::expectRun("discrip",
                       {.name = c.blocked,
                        .prepare = prepare,
                        .args = {"track2.iso"},
                        .out = progress(c.created),
                        .err = c.err,
                        .status = 1},
                       [&](Sandbox& box, const RunResult&) {
                         // What was written before the failure stays.
                         if (c.created > 0) {
                           EXPECT_EQ(box.read("01.LFL"), track.room1());
                         }
                       });
  }
}

TEST(Discrip, AnImageShorterThanTheTablePositionsEndsTheRun) {
  Sandbox box;
  const Track track;
  box.write("short.iso", track.image(0x30000));  // room 2 lies at 0x37800
  const RunResult r = box.run("discrip", {"short.iso"});
  EXPECT_EQ(r.err, "read_cword - unexpected EOF\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, progress(2));
  // The room file in progress is not left behind.
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{"01.LFL", track.room1()}, {"short.iso", track.image(0x30000)}}));
}

// A disk that fills while room 5, the one room file of 32 KiB and more,
// is written: the 05.LFL that stood there stays, the rooms before are
// written, and nothing half-made is left.
TEST(Discrip, AFullDiskKeepsTheRoomFileThatStoodThere) {
  SKIP_WITHOUT_POSIX_HARNESS();  // a file size limit
  Sandbox box;
  box.write("track2.iso", Track().image());
  box.write("05.LFL", faults::kEarlier);
  box.limitFileSize(0x8000);
  const RunResult r = box.run("discrip", {"track2.iso"});
  EXPECT_EQ(r.out, progress(5));
  EXPECT_EQ(r.err, "Error: unable to write 05.LFL!\n05.LFL: File too large\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.read("05.LFL"), faults::kEarlier);
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"01.LFL", "02.LFL", "03.LFL", "04.LFL", "05.LFL", "track2.iso"}));
}

// The image is read once: a change to room 1 after the CRC-32 has passed
// reaches no output.
TEST(Discrip, WritesWhatItCheckedThoughTheImageChangesMeanwhile) {
  faults::expectAChangeAfterTheCheckIsNotWritten("discrip", "track2.iso", Track().image(), 0x15000 + 0x100);
}

// The lengths of the table's resources count before anything is written:
// no more than a run with room writes.
TEST(Discrip, ARunWithoutRoomIsRefusedBeforeItWritesAnything) {
  harness::expectRefusedWithoutRoom("discrip", "track2.iso", Track().image(), 64 * 1024, kVerified);
}

// On a terminal a status line counts the room files written.
TEST(Discrip, StatusLineOnATerminal) {
  const std::string image = Track().image();
  EXPECT_TRUE(harness::showsStatusLine("discrip", {"track2.iso"}, [&](Sandbox& box) { box.write("track2.iso", image); },
                                       "0/72 room files (0%), 0:00 elapsed"));
}

}  // namespace
