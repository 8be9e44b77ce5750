// romrip's extract_resource for every type code (all output complemented),
// the room and index files with the index they collect, and the resource
// helpers in romrip's form: complemented writes, fatal checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "console.h"
#include "extract.h"
#include "lfl.h"
#include "placed.h"
#include "resource_writes.h"
#include "tables.h"

using harness::console;
using harness::contentsOf;
using harness::Stream;
using harness::streamOf;

namespace {

// Builds small ROM images in memory, runs romrip's extraction, room file and index code over them,
// and compares the output with expected bytes that flip has complemented. rom lays out an image,
// record describes a resource in it, and extract returns what extract_resource wrote together with
// its messages and exit status, -1 meaning that it returned. The helpers' form and version_index
// are shared state, so the fixture sets both before each test. The index test also depends on call
// order: the room files fill the index that writeIndexFile then writes.
class Romrip : public testing::Test {
 protected:
  void SetUp() override {
    version_index = 0;
    use_resource_io_form(ResourceIoForm::Complemented);
  }
  void TearDown() override { version_index = 0; }
};

// A ROM image: the 16-byte header, then the pieces at their offsets (which
// count from the end of the header), zero bytes between.
std::string rom(const std::vector<std::pair<size_t, std::string>>& pieces) {
  // 4 + 12 bytes make the header, so a piece at offset 3 lies at byte 19 of the stream.
  return std::string("NES\x1A", 4) + std::string(12, '\0') + placed(pieces);
}

// The argument is a copy, so the caller keeps its plain bytes; flipping twice gives them back.
std::string flip(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~c);
  return bytes;
}

// All four versions get the same offset and length, so a test that uses this does not depend on
// version_index.
ResourceRecord record(uint32_t offset, uint16_t length, uint32_t type) {
  return {{offset, offset, offset, offset}, {length, length, length, length}, type};
}

using Extracted = harness::Written;

// The record is a pointer so that a test can also pass none.
Extracted extract(const std::string& image, const ResourceRecord* r) {
  Stream in = streamOf(image);
  return harness::writtenBy([&](FILE* out) { extract_resource(in.get(), out, r); });
}

std::string written(void (*write)(FILE*)) {
  Stream out(std::tmpfile());
  write(out.get());
  return contentsOf(out.get());
}

TEST_F(Romrip, WritersComplementEveryByte) {
  for (const ResourceWrite& c : kResourceWrites) {
    EXPECT_EQ(written(c.write), flip(c.plain)) << c.name;
  }
  // These two are spelled out so that the test does not rest on flip alone: 0x43 becomes 0xBC and
  // 0x46 becomes 0xB9, low byte first.
  EXPECT_EQ(written([](FILE* f) { write_word(f, 0x4643); }), "\xBC\xB9");
  EXPECT_EQ(written([](FILE* f) { write_byte(f, 0); }), "\xFF");
}

TEST_F(Romrip, FailedChecksAndShortReadsEndTheRun) {
  // In this form a failed check ends the program with status 1, so the line after it must not
  // appear.
  const auto fatal = console([] {
    resource::check(false, "extract_resource - no resource specified");
    resource::log_line("not reached");
  });
  EXPECT_EQ(fatal.err, "extract_resource - no resource specified\n");
  EXPECT_EQ(fatal.out, "");
  EXPECT_EQ(fatal.status, 1);

  Stream in = streamOf("\x01");
  // The first read takes the one byte there is; the second ends the run.
  const auto byte = console([&] {
    read_byte(in.get());
    read_byte(in.get());
  });
  EXPECT_EQ(byte.status, 1);
  EXPECT_EQ(byte.err, "read_byte - unexpected EOF\n");

  Stream cut = streamOf("\x01");
  const auto word = console([&] { read_word(cut.get()); });
  EXPECT_EQ(word.status, 1);
  EXPECT_EQ(word.err, "read_word - unexpected EOF\n");
}

TEST_F(Romrip, KindsWithAndWithoutAPrefix) {
  // The length word counts itself: 2 + 4 bytes make 6, the same as the table's length.
  const std::string room = le16(6) + "abcd";
  struct Case {
    uint32_t type;
    std::string data;
    std::string written;  // before complementing
  };
  const Case cases[] = {
      {1, "global", "global"},  // raw
      {2, room, room},          // rooms and scripts carry their own length
      {3, room, room},
      {5, "abc", le16(5) + "abc"},
      {8, "abc", le16(5) + "abc"},
      {9, "abc", le16(5) + "abc"},
      {10, "abc", le16(5) + "abc"},
      {11, "abc", le16(5) + "abc"},
      {12, "", le16(2)},
  };
  // Types 5 and 8 to 12 get a length word that counts its own two bytes: "abc" gives 3 + 2 = 5,
  // and no data gives 2. The type 12 record has length 0 but offset 3, so it is not an empty slot.
  for (const Case& c : cases) {
    const ResourceRecord r = record(3, static_cast<uint16_t>(c.data.size()), c.type);
    // Other bytes lie directly before and after the data, so a wrong offset or length shows in the
    // output.
    const Extracted e = extract(rom({{0, "xyz"}, {3, c.data}, {3 + c.data.size(), "tail"}}), &r);
    EXPECT_EQ(e.console.status, -1) << c.type << e.console.err;
    EXPECT_EQ(e.out, flip(c.written)) << c.type;
  }
}

TEST_F(Romrip, RoomLengthDisagreeingWithTheTableEndsTheRun) {
  const ResourceRecord r = record(0, 6, 2);
  // The resource says 5 and the table 6. The two are compared before anything is written, so the
  // output stays empty.
  const Extracted e = extract(rom({{0, le16(5) + "abcd"}}), &r);
  EXPECT_EQ(e.console.err,
            "extract_resource - length mismatch while extracting room/script resource (was 0005, should be 0006)\n");
  EXPECT_EQ(e.console.status, 1);
  EXPECT_EQ(e.out, "");
}

TEST_F(Romrip, GraphicsRunsCoverSixteenBytesATile) {
  // A control byte with the high bit set is followed by that many literal bytes (low 7 bits);
  // without it, one byte is repeated. Here 32 runs of 127 give 4064 bytes, 0x20 more make 4096 and
  // 0x10 more 4112, which is 257 * 16.
  std::string zeroCount(1, '\0');  // 0 tiles mean 257: 4112 bytes
  for (int i = 0; i < 32; ++i) zeroCount += "\x7F" "r";
  zeroCount += "\x20" "s" "\x10" "t";  // 4096 bytes are not yet enough
  struct Case {
    const char* name;
    std::string data;
  };
  // In the first case 3 + 3 + 10 bytes fill one tile, and the 0x00 and 0x80 add nothing. In the
  // last, two tiles need 32 bytes: 31 literals leave one, and the run of 5 passes the end and
  // still counts as whole. Literals are split because a hex escape takes in every hex digit after
  // it, as in "\x83" "abc".
  const Case cases[] = {
      {"each control kind", std::string("\x01\x83" "abc" "\x03" "d" "\x00\x80\x8A" "0123456789", 20)},
      {"count 0", zeroCount},
      {"the last run overshoots", std::string("\x02\x9F") + std::string(31, 'L') + "\x05" "e"},
  };
  for (uint32_t type : {6u, 7u}) {
    for (const Case& c : cases) {
      const ResourceRecord r = record(1, static_cast<uint16_t>(c.data.size()), type);
      // The bytes after the data look like another run of literals, so decoding must stop by the
      // tile count to leave them out.
      const Extracted e = extract(rom({{1, c.data + "\x83tail"}}), &r);
      EXPECT_EQ(e.console.err, "") << c.name;
      EXPECT_EQ(e.out, flip(le16(static_cast<uint32_t>(c.data.size() + 2)) + c.data)) << c.name;
    }
  }
  // One tile filled by a run of 16 takes 3 bytes where the table says 5. The true length is known
  // only after copying, so the prefix (5 + 2 = 7) and the 3 bytes are already in the output when
  // the run ends.
  const ResourceRecord wrong = record(0, 5, 6);
  const Extracted e = extract(rom({{0, "\x01\x10" "x" "rest"}}), &wrong);
  EXPECT_EQ(e.console.err,
            "extract_resource - length mismatch while extracting graphics resource (was 0003, should be 0005)\n");
  EXPECT_EQ(e.console.status, 1);
  EXPECT_EQ(e.out, flip(le16(7) + "\x01\x10" "x"));
}

TEST_F(Romrip, SoundKinds) {
  struct Case {
    const char* name;
    std::string data;
  };
  // The first two bytes choose the kind. In the 0/10 case the commands take 5, 2, 5 and 2 bytes
  // with their data; with the 2 kind bytes and the end mark that makes 17. Explicit lengths keep
  // the zero bytes inside the strings.
  const Case cases[] = {
      {"2/100 runs to 0xFE", std::string("\x02\x64" "abc\xFE", 6)},
      {"2/100 runs to 0xFF", std::string("\x02\x64\x00\xFF", 4)},
      // Command bytes up to 0x0F take 4 more bytes, higher ones 1; an end
      // mark among those bytes is data.
      {"0/10 commands", std::string("\x00\x0A\x05\xFE\xFE\xFE\xFE\x20\xFF\x0F" "abcd" "\x10" "e" "\xFE", 17)},
      {"1/10 commands", std::string("\x01\x0A\xFF", 3)},
      {"4/10 commands", std::string("\x04\x0A\x00" "abcd" "\xFF", 8)},
  };
  for (const Case& c : cases) {
    const ResourceRecord r = record(2, static_cast<uint16_t>(c.data.size()), 4);
    const Extracted e = extract(rom({{2, c.data + "\x01\x02\x03\x04\x05"}}), &r);
    EXPECT_EQ(e.console.err, "") << c.name;
    EXPECT_EQ(e.out, flip(le16(static_cast<uint32_t>(c.data.size() + 2)) + c.data)) << c.name;
  }

  // Both bytes must match a known pair: 2/10 fails although 2 and 10 each occur in one. The kind
  // is checked before the prefix is written, so the output stays empty.
  for (const char* kind : {"\x03\x0A", "\x02\x0A", "\x02\x65"}) {
    const ResourceRecord r = record(0, 4, 4);
    const Extracted e = extract(rom({{0, std::string(kind) + "\xFF\xFF"}}), &r);
    EXPECT_EQ(e.console.status, 1);
    EXPECT_EQ(e.console.err, "extract_resource - unknown sound type " + std::to_string(kind[0]) + "/" +
                                 std::to_string(kind[1]) + " detected\n");
    EXPECT_EQ(e.out, "");
  }

  // Two kind bytes, "abc" and the end mark make 6 bytes, one fewer than the table says.
  const ResourceRecord longer = record(0, 7, 4);
  const Extracted e = extract(rom({{0, std::string("\x02\x64" "abc\xFE", 6)}}), &longer);
  EXPECT_EQ(e.console.err,
            "extract_resource - length mismatch while extracting sound resource (was 0006, should be 0007)\n");
  EXPECT_EQ(e.console.status, 1);
}

TEST_F(Romrip, RecordsThatEndTheRunOrWriteNothing) {
  struct Case {
    const char* name;
    const ResourceRecord* record;
    std::string err;
    int status;
  };
  const ResourceRecord type0 = record(0, 4, 0);
  const ResourceRecord type13 = record(0, 4, 13);
  // Type 13 is unknown, but offset and length are both 0, so the slot is passed over before its
  // type matters.
  const ResourceRecord empty = record(0, 0, 13);
  const Case cases[] = {
      {"no record", nullptr, "extract_resource - no resource specified\n", 1},
      {"type 0", &type0, "extract_resource - unknown resource type 0 specified!\n", 1},
      {"type 13", &type13, "extract_resource - unknown resource type 13 specified!\n", 1},
      {"empty slot", &empty, "", -1},
  };
  for (const Case& c : cases) {
    const Extracted e = extract(rom({{0, "data"}}), c.record);
    EXPECT_EQ(e.console.err, c.err) << c.name;
    EXPECT_EQ(e.console.status, c.status) << c.name;
    EXPECT_EQ(e.out, "") << c.name;
  }
}

TEST_F(Romrip, EachReleaseHasItsOwnOffsetAndLength) {
  // Offset and length differ in each version, so an element taken from the wrong one shows.
  // Version 2 reads 3 bytes at offset 8, "89a", behind a length word of 5.
  const ResourceRecord r = {{0, 4, 8, 12}, {1, 2, 3, 4}, 5};
  for (int32_t version = 0; version < 4; ++version) {
    version_index = version;
    const Extracted e = extract(rom({{0, "0123456789abcdef"}}), &r);
    const std::string data = std::string("0123456789abcdef").substr(4 * version, version + 1);
    EXPECT_EQ(e.out, flip(le16(version + 3) + data)) << version;
  }
}

TEST_F(Romrip, ShortReadsEndTheRun) {
  // Offset 0x100 is past the end of the image, so reading the length word fails first.
  const ResourceRecord room = record(0x100, 6, 2);
  const Extracted beyond = extract(rom({{0, "abc"}}), &room);
  EXPECT_EQ(beyond.console.err, "read_word - unexpected EOF\n");
  EXPECT_EQ(beyond.console.status, 1);

  const ResourceRecord graphics = record(0, 8, 6);
  // 0x90 announces 16 literals and two exist; what was copied before the end stays in the output.
  const Extracted cut = extract(rom({{0, "\x01\x90" "ab"}}), &graphics);
  EXPECT_EQ(cut.console.err, "read_byte - unexpected EOF\n");
  EXPECT_EQ(cut.console.status, 1);
  EXPECT_EQ(cut.out, flip(le16(10) + "\x01\x90" "ab"));
}

TEST_F(Romrip, RoomFilesAndTheIndex) {
  // The test uses the program's own tables at version 0, so the room is built to the length they
  // give.
  const uint16_t roomLength = res_length(rooms[1]);
  std::string room = le16(roomLength);
  // Starts at 2 because the length word is already in place.
  for (uint16_t i = 2; i < roomLength; ++i) room += static_cast<char>(i);
  const std::string global(775, 'G');
  Stream in = streamOf(rom({{res_offset(rooms[1]), room}, {res_offset(globdata), global}}));

  // Room 1 is written at 0x1FFF0, so the index keeps the low 16 bits of the
  // positions. Script 155 is listed again in a later file, which wins.
  const ResourceRecord* const first[] = {&rooms[1], &scripts[155], &sounds[3], &type5[2], &graphics2[1], nullptr};
  // Each list ends with nullptr. The image has no data for the records other than rooms[1]; as
  // they write nothing, they take the position reached so far.
  const ResourceRecord* const second[] = {&rooms[9], &scripts[155], nullptr};
  Stream roomFile(std::tmpfile());
  Stream laterFile(std::tmpfile());
  Stream indexFile(std::tmpfile());
  const std::string before(0x1FFF0, 'p');
  // Leaves the stream at 0x1FFF0, where writeLflFile goes on.
  std::fwrite(before.data(), 1, before.size(), roomFile.get());
  const auto run = console([&] {
    // The index is collected across calls, so it is cleared first and written after both room
    // files.
    clearLflIndex();
    writeLflFile(in.get(), roomFile.get(), LflFile{1, first});
    writeLflFile(in.get(), laterFile.get(), LflFile{9, second});
    writeIndexFile(in.get(), indexFile.get());
  });
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(contentsOf(roomFile.get()), before + flip(room) + "\x2E\x0A");
  // Nothing in the second list writes data, so the file holds just the two closing bytes.
  EXPECT_EQ(contentsOf(laterFile.get()), "\x2E\x0A");

  std::string index(1170, '\0');
  // A table has one file number byte per slot, then one 16-bit offset per slot. Script 155 has its
  // number at 270 + 155 = 425 and its offset at 470 + 310 = 780. Slots not put stay 0.
  auto put = [&](size_t numbers, size_t offsets, size_t slot, uint8_t file, uint16_t offset) {
    index[numbers + slot] = static_cast<char>(file);
    index.replace(offsets + 2 * slot, 2, le16(offset));
  };
  // The sound and the type-5 resource share this position, since an empty record does not move it.
  const uint16_t afterRoom = static_cast<uint16_t>(0x1FFF0 + roomLength);
  put(0, 55, 1, 1, 0xFFF0);        // room 1
  put(0, 55, 9, 9, 0);             // room 9
  put(270, 470, 155, 9, 0);        // script 155, from the later file
  put(870, 970, 3, 1, afterRoom);  // sound 3
  put(165, 200, 2, 1, afterRoom);  // type-5 resource 2
  // 2 + 775 + 25 + 1170 bytes make the 1972 checked below; the 25 are zero bytes complemented.
  // graphics2[1] was listed too but has no entry here.
  const std::string expected = "\xBC\xB9" + flip(global) + std::string(25, '\xFF') + flip(index);
  const std::string written = contentsOf(indexFile.get());
  EXPECT_EQ(written.size(), 1972u);
  EXPECT_EQ(written, expected);
}

}  // namespace
