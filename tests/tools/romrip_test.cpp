// romrip, run as a black box on synthetic ROM images whose PRG data carries
// the CRC-32 of one of the releases.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "bytes.h"
#include "crc32_patch.h"
#include "nes_rom.h"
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

// One supported release: the CRC-32 by which the tool recognises it, and the facts that differ
// between releases, namely where the global data starts and how long room 1 and the first graphics
// record are.
struct Release {
  const char* name;
  uint32_t crc;
  uint32_t globalOffset;
  uint16_t roomLength;
  uint16_t graphicsLength;
};
const Release kReleases[] = {
    {"USA", 0x0D9F5BD1, 0x2CA11, 0x0D0C, 0x03C9},
    {"Europe", 0xF59CFC3D, 0x2CA11, 0x0D0C, 0x03B9},
    {"Sweden", 0x3F2BDA65, 0x2C001, 0x0D12, 0x03F0},
    {"France", 0xF4B70BFE, 0x2C628, 0x0D76, 0x0426},
};
constexpr uint8_t kBanks = 16;

// Inverts every bit of the bytes, the form in which the expected .LFL files hold room, graphics,
// global and index data. 0x0D becomes 0xF2, and a second call restores the input.
std::string flip(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~c);
  return bytes;
}

std::string lflName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.LFL", n);
  return name;
}

// Room 1, the first graphics record and the global data of a release, at
// the positions the tool knows.
struct Cartridge {
  explicit Cartridge(const Release& r) : release(r) {
    room = le16(r.roomLength);
    // The two length bytes count towards the length, so filling starts at 2 and room.size() equals
    // roomLength: 0x0D0C gives 3340 bytes for the USA release.
    for (uint32_t i = 2; i < r.roomLength; ++i) room += static_cast<char>(i * 3);
    graphics = graphicsOfLength(r.graphicsLength);
    // The global data is 775 bytes long in every release. Neighbouring bytes differ, so a read
    // that is shifted by one byte cannot compare equal.
    for (int i = 0; i < 775; ++i) global += static_cast<char>(i * 11 + 1);
  }
  // A crc of 0 stands for the release's own CRC-32. Another value builds an image with the same
  // contents that is recognised as something else.
  std::string image(uint8_t banks = kBanks, uint32_t crc = 0) const {
    return nesRom(banks, placed({{0x4001, graphics}, {0x14001, room}, {release.globalOffset, global}}),
                  crc ? crc : release.crc);
  }
  // Held by reference, so the Release must outlive the Cartridge; the entries of kReleases do.
  const Release& release;
  std::string room;
  std::string graphics;
  std::string global;
};

// The expected standard output after `created` files were announced. The index comes last, so
// number 55 stands for 00.LFL, and 0 gives the verification line alone.
std::string progress(const Release& r, int created) {
  std::string lines = std::string("ROM contents verified as Maniac Mansion (") + r.name + ")\n";
  for (int n = 1; n <= created; ++n) lines += "Creating " + (n == 55 ? std::string("00.LFL") : lflName(n)) + "...\n";
  return lines;
}

const char kIncomplete[] =
    "warning: 382 resources of this release are missing from the built-in table; the output is incomplete\n";
// The end of every room file, compared as it stands and not flipped. A room without known
// resources consists of these two bytes only.
const std::string kRoomEnd = "\x2E\x0A";

TEST(Romrip, UsageWithoutAnArgument) {
  Sandbox box;
  const RunResult r = box.run("romrip", {});
  EXPECT_EQ(r.out,
            "Syntax: romrip <infile.NES>\n"
            "\tSupported versions: USA, Europe, Sweden, France\n"
            "\tJapanese version is NOT supported!\n" +
                usageTail("romrip"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(box.files().empty());
}

TEST(Romrip, EveryReleaseIsCutIntoItsFiles) {
  for (const Release& release : kReleases) {
    Sandbox box;
    const Cartridge cart(release);
    const std::string image = cart.image();
    box.write("mm.nes", image);
    const RunResult r = box.run("romrip", {"mm.nes"});
    EXPECT_EQ(r.out, progress(release, 55) + "All done!\n") << release.name;
    EXPECT_EQ(r.err, kIncomplete) << release.name;
    EXPECT_EQ(r.status, 1);  // the table is incomplete; everything it knows was written

    std::map<std::string, std::string> files = box.files();
    // The image itself, 54 room files and the index 00.LFL.
    EXPECT_EQ(files.size(), 56u);
    EXPECT_EQ(files["mm.nes"], image);
    // Room 1 keeps its own length word; the graphics get length + 2.
    EXPECT_EQ(files["01.LFL"], flip(cart.room) + kRoomEnd) << release.name;
    // The length word is not part of the record in the ROM; it counts its own two bytes too, so
    // 0x03C9 becomes 0x03CB for the USA release.
    const std::string graphics = le16(release.graphicsLength + 2) + cart.graphics;
    EXPECT_EQ(files["40.LFL"], flip(graphics) + kRoomEnd) << release.name;
    for (int n = 2; n <= 54; ++n) {
      if (n != 40) {
        EXPECT_EQ(files[lflName(n)], kRoomEnd) << n;
      }
    }

    // Every room file starts with its room; script 155 is noted in file 8
    // (written after file 1), script 112 and type-5 resource 17 after the
    // graphics of file 40.
    std::string index(1170, '\0');
    // Each kind of resource has a run of one-byte file numbers, followed by a run of two-byte
    // little-endian offsets. Script 155 thus has its file number at 270 + 155 = 425 and its offset
    // at 470 + 2 * 155 = 780.
    auto put = [&](size_t numbers, size_t offsets, size_t slot, uint8_t file, uint16_t offset) {
      index[numbers + slot] = static_cast<char>(file);
      index.replace(offsets + 2 * slot, 2, le16(offset));
    };
    // Slot 0 stays zero, as there is no room 0: the 55 file numbers fill bytes 0 to 54, and the
    // offsets run from 55 up to 165, where the next kind starts.
    for (int n = 1; n <= 54; ++n) put(0, 55, n, static_cast<uint8_t>(n), 0);
    put(270, 470, 155, 8, 0);
    put(270, 470, 112, 40, static_cast<uint16_t>(graphics.size()));
    put(165, 200, 17, 40, static_cast<uint16_t>(graphics.size()));
    // The two leading bytes and the 25 filler bytes are given as they appear in the file; only the
    // global data and the index are flipped. The sizes add up to 2 + 775 + 25 + 1170 = 1972.
    const std::string expected = "\xBC\xB9" + flip(cart.global) + std::string(25, '\xFF') + flip(index);
    ASSERT_EQ(files["00.LFL"].size(), 1972u);
    EXPECT_EQ(files["00.LFL"], expected) << release.name;
  }
}

// The lengths of the table's resources count before anything is written:
// no more than a run with room writes.
TEST(Romrip, ARunWithoutRoomIsRefusedBeforeItWritesAnything) {
  harness::expectRefusedWithoutRoom("romrip", "mm.nes", Cartridge(kReleases[0]).image(), 4096,
                                    progress(kReleases[0], 0));
}

TEST(Romrip, RefusesInputsBeforeWritingAnything) {
  const Cartridge usa(kReleases[0]);
  std::string badMagic = usa.image();
  badMagic[3] = 0x1B;
  std::string other = usa.image();
  other[100] ^= 0x40;
  const std::string otherCrc = [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", crc32Of(other.substr(16)));
    return std::string(text);
  }();
  struct Case {
    const char* name;
    std::string file;  // written as `path` unless "none"
    std::string path;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"no such file", "none", "missing.nes", "", "Error: unable to open file missing.nes for input!\n"
       "missing.nes: No such file or directory\n"},
      {"empty file", "", "mm.nes", "", "read_byte - unexpected EOF\n"},
      {"shorter than the header", std::string("NES\x1A\x10", 5), "mm.nes", "", "read_byte - unexpected EOF\n"},
      {"wrong magic", badMagic, "mm.nes", "", "Selected file is not a valid NES ROM image!\n"},
      {"no PRG banks", std::string("NES\x1A", 4) + std::string(12, '\0'), "mm.nes", "",
       "ROM contents not recognized! (00000000)\n"},
      {"another CRC", other, "mm.nes", "", "ROM contents not recognized! (" + otherCrc + ")\n"},
      {"Japanese release", usa.image(kBanks, 0x3DA2085E), "mm.nes", "", "Maniac Mansion (Japan) is not supported!\n"},
      {"fewer banks than the header says", usa.image().substr(0, 16 + 5 * kPrgBank), "mm.nes", "",
       "read_byte - unexpected EOF\n"},
      {"the image named as a room file", usa.image(), "12.LFL", progress(kReleases[0], 0),
       "Error: 12.LFL is the input file and would be overwritten!\n"},
      {"the image named as the index", usa.image(), "00.LFL", progress(kReleases[0], 0),
       "Error: 00.LFL is the input file and would be overwritten!\n"},
  };
  for (const Case& c : cases) {
    harness::Files input;
    if (c.file != "none") input[c.path] = c.file;
    harness::expectRun("romrip", {.name = c.name,
                                  .prepare = harness::writes(input),
                                  .args = {c.path},
                                  .out = c.out,
                                  .err = c.err,
                                  .status = 1,
                                  .files = input});
  }
}

TEST(Romrip, TablePositionsPastTheImageEndTheRun) {
  // Two banks whose CRC-32 is that of the USA release: room 1 lies beyond.
  Sandbox box;
  const Cartridge usa(kReleases[0]);
  // Room 1 is placed at 0x14001, while two banks of 16 KiB end at 0x8000. The CRC-32 matches, so
  // the run gets as far as creating 01.LFL and fails on its first read.
  box.write("mm.nes", nesRom(2, usa.graphics, kReleases[0].crc));
  const RunResult r = box.run("romrip", {"mm.nes"});
  EXPECT_EQ(r.out, progress(kReleases[0], 1));
  EXPECT_EQ(r.err, "read_word - unexpected EOF\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.fileNames(), std::vector<std::string>{"mm.nes"});  // no room file in progress is left
}

TEST(Romrip, FilesThatCannotBeCreated) {
  const Cartridge usa(kReleases[0]);
  struct Case {
    const char* blocked;
    std::string err;
    int created;
  };
  const Case cases[] = {
      {"01.LFL", "Error: unable to create 01.LFL!\n01.LFL: Is a directory\n", 0},
      {"33.LFL", "Error: unable to create 33.LFL!\n33.LFL: Is a directory\n", 32},
      {"00.LFL", "Error: unable to create index file!\n00.LFL: Is a directory\n", 54},
  };
  for (const Case& c : cases) {
    const auto prepare = [&](Sandbox& box) {
      box.write("mm.nes", usa.image());
      box.makeDir(c.blocked);
    };
    harness::expectRun("romrip",
                       {.name = c.blocked,
                        .prepare = prepare,
                        .args = {"mm.nes"},
                        .out = progress(kReleases[0], c.created),
                        .err = c.err,
                        .status = 1},
                       [&c](Sandbox& box, const RunResult&) {
                         EXPECT_EQ(box.files().size(), 1u + c.created);  // what was written stays
                       });
  }
}

// On a terminal a status line counts the room files written.
TEST(Romrip, StatusLineOnATerminal) {
  const std::string image = Cartridge(kReleases[0]).image();
  EXPECT_TRUE(harness::showsStatusLine("romrip", {"mm.nes"}, [&](Sandbox& box) { box.write("mm.nes", image); },
                                       "0/54 room files (0%), 0:00 elapsed"));
}

// The image is read once: a change to room 1 (past the 16-byte header)
// after the CRC-32 has passed reaches no output.
TEST(Romrip, WritesWhatItCheckedThoughTheImageChangesMeanwhile) {
  faults::expectAChangeAfterTheCheckIsNotWritten("romrip", "mm.nes", Cartridge(kReleases[0]).image(), 16 + 0x14001 + 0x100);
}

// A disk that fills while 01.LFL, the largest room file, is written: the
// file that stood there stays, and nothing half-made is left.
TEST(Romrip, AFullDiskKeepsTheRoomFileThatStoodThere) {
  SKIP_WITHOUT_POSIX_HARNESS();  // a file size limit
  const Cartridge usa(kReleases[0]);
  Sandbox box;
  box.write("mm.nes", usa.image());
  box.write("01.LFL", faults::kEarlier);
  box.limitFileSize(3000);
  const RunResult r = box.run("romrip", {"mm.nes"});
  EXPECT_EQ(r.out, progress(kReleases[0], 1));
  EXPECT_EQ(r.err, "Error: unable to write 01.LFL!\n01.LFL: File too large\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.read("01.LFL"), faults::kEarlier);
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"01.LFL", "mm.nes"}));
}

}  // namespace
