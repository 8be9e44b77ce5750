// discrip's extract_resource for every type code, the room chunk
// conversion, and the room and index files with the index they collect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "console.h"
#include "disc_image.h"
#include "extract.h"
#include "lfl.h"
#include "placed.h"
#include "tables.h"

using harness::console;
using harness::contentsOf;
using harness::Stream;
using harness::streamOf;

namespace {

using Extracted = harness::Written;

// Runs extract_resource on an image held in a stream and gives back what it wrote, along with its
// console text and status. The tests below expect status -1 when the call returns and 1 when it
// ends the run. A null record is passed through unchanged.
Extracted extract(const std::string& imageBytes, const ResourceRecord* record) {
  Stream in = streamOf(imageBytes);
  return harness::writtenBy([&](FILE* out) { extract_resource(in.get(), out, record); });
}

TEST(DiscripExtract, HeaderedResourcesBecomeBlocksOfTheirBody) {
  struct Case {
    uint32_t type;
    uint8_t imageTag;
    const char* outputTag;
    size_t bodySize;
  };
  const Case cases[] = {
      {kGlobdata, 0x11, "0O", 4002},
      {kScript, 0x02, "SC", 7},
      {kCostume, 0x03, "CO", 0xBA50},  // 0x8000 bytes or more: no sign trouble
      {kScript, 0x02, "SC", 0},
      {kCostume, 0x03, "CO", 0xFFFA},  // L = 0xFFFF: the block size is 0x10000, not 0
  };
  for (const Case& c : cases) {
    std::string body(c.bodySize, '\0');
    // Multiplying by 7 runs through all 256 byte values before repeating, so a lost, doubled or
    // shifted byte changes the comparison.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    // The record's length counts the 5 header bytes as well as the body. The largest case, 0xFFFA
    // + 5 = 0xFFFF, still just fits in 16 bits.
    const ResourceRecord record = {{0x20}, {static_cast<uint16_t>(c.bodySize + 5)}, c.type};
    // Neighbours directly before and after the resource make a wrong start offset or a read past
    // its end show up in the output.
    const Extracted r = extract(placed({{0, "junk"}, {0x20, discResource(c.imageTag, body)}, {0x20 + 5 + c.bodySize, "next"}}),
                                &record);
    EXPECT_EQ(r.console.err, "") << c.outputTag;
    EXPECT_EQ(r.console.out, "");
    EXPECT_EQ(r.console.status, -1);
    EXPECT_EQ(r.out, lflBlock(c.outputTag, body)) << c.outputTag << " " << c.bodySize;
  }
}

TEST(DiscripExtract, HeaderDisagreementsAreReportedAndTheImageGoverns) {
  const ResourceRecord script = {{0}, {8}, kScript};
  // Five header bytes and five of body make 10 against the record's 8. All five body bytes are
  // still expected, so the copy follows the length in the image.
  const Extracted longer = extract(discResource(0x02, "abcde"), &script);  // L = 10
  EXPECT_EQ(longer.console.err,
            "extract_resource(script) - length mismatch while extracting resource (was 000A, expected 0008)\n");
  EXPECT_EQ(longer.console.status, -1);
  EXPECT_EQ(longer.out, lflBlock("SC", "abcde"));

  const ResourceRecord costume = {{0}, {6}, kCostume};
  // The length agrees here (5 + 1 = 6), so the tag message stands alone. The block is named after
  // the record's type, not after the tag found in the image.
  const Extracted wrongTag = extract(discResource(0x02, "z"), &costume);
  EXPECT_EQ(wrongTag.console.err, "extract_resource(costume) - resource tag is incorrect!\n");
  EXPECT_EQ(wrongTag.out, lflBlock("CO", "z"));

  // A header whose length does not even cover itself copies no body.
  const ResourceRecord room = {{0}, {9}, kRoom};
  // The third argument replaces the length that would follow from the body. The chunks are still
  // read up to the end mark, which comes at once and leaves an empty room block.
  const Extracted both = extract(discResource(0x11, "", 3) + kRoomEndMark, &room);
  EXPECT_EQ(both.console.err,
            "extract_resource(room) - length mismatch while extracting resource (was 0003, expected 0009)\n"
            "extract_resource(room) - resource tag is incorrect!\n");
  EXPECT_EQ(both.out, lflBlock("RO", ""));

  const ResourceRecord global = {{0}, {4}, kGlobdata};
  // A length of 2 is less than the 5 header bytes, so subtracting the header without a check would
  // wrap to a huge body size. The expected result is a bare 6-byte block.
  const Extracted tiny = extract(discResource(0x11, "", 2), &global);
  EXPECT_EQ(tiny.out, lflBlock("0O", ""));
}

TEST(DiscripExtract, RoomChunksOfEveryType) {
  const std::string chunks = ByteWriter()
                                 .raw(boxChunk("box"))  // two more header bytes, dropped
                                 .raw(roomChunk(10, "skip"))
                                 .raw(roomChunk(11, "en"))
                                 .raw(roomChunk(12, "ex"))
                                 .raw(roomChunk(13, "object image"))
                                 .raw(roomChunk(14, "oc"))
                                 .raw(roomChunk(15, "lc"))
                                 .raw(roomChunk(16, "ls"))
                                 .raw(roomChunk(0x20, "?"))
                                 .raw(roomChunk(11, ""))
                                 .str();
  const std::string room = roomResource(chunks);
  const ResourceRecord record = {{3}, {static_cast<uint16_t>(room.size())}, kRoom};
  const Extracted r = extract("abc" + room + "after", &record);
  EXPECT_EQ(r.console.err, "");
  // Unknown chunk types are named on standard output with the length of their body, then skipped
  // without leaving a block. The chunks after them must still come out, which shows that the skip
  // lands on the next header.
  EXPECT_EQ(r.console.out,
            "extract_resource(room) - unknown resource tag encountered: len 0004 type 0A\n"
            "extract_resource(room) - unknown resource tag encountered: len 0001 type 20\n");
  const std::string blocks = lflBlock("BX", "box") + lflBlock("EN", "en") + lflBlock("EX", "ex") +
                             lflBlock("OI", "object image") + lflBlock("OC", "oc") + lflBlock("LC", "lc") +
                             lflBlock("LS", "ls") + lflBlock("EN", "");
  // The outer size covers the converted blocks, not the chunks as they were in the image, so it
  // can't be taken from the record.
  EXPECT_EQ(r.out, lflBlock("RO", blocks));
}

TEST(DiscripExtract, LargeRoomsKeepTheirTrueBlockSize) {
  // Empty chunks (3 bytes each) grow to 6-byte blocks, so a room below
  // 64 KiB in the image can give a block of 64 KiB or more.
  for (uint32_t count : {6000u, 11000u}) {
    std::string chunks;
    // With 6000 chunks the block is 36006 bytes, past 0x7FFF; with 11000 it is 66006, past 0xFFFF,
    // although the chunks take just 33000 bytes in the image.
    for (uint32_t i = 0; i < count; ++i) chunks += roomChunk(12, "");
    const std::string room = roomResource(chunks);
    const ResourceRecord record = {{0}, {static_cast<uint16_t>(room.size())}, kRoom};
    const Extracted r = extract(room, &record);
    const uint32_t size = 6 + 6 * count;
    // This has to stop the test on a mismatch, because the substr near the end throws when the
    // output is shorter than expected.
    ASSERT_EQ(r.out.size(), size);
    EXPECT_EQ(r.out.substr(0, 6), le32(size) + "RO") << count;
    EXPECT_EQ(r.out.substr(size - 6), lflBlock("EX", ""));
    EXPECT_EQ(r.console.err, "");
  }
}

TEST(DiscripExtract, CharsetHasItsOwnHeader) {
  const ResourceRecord record = {{2}, {5}, kCharset};
  const Extracted r = extract("..chars..", &record);
  // The size word counts the 4 header bytes with the data, 4 + 5 = 9, and no two-letter tag is
  // written.
  EXPECT_EQ(r.out, ByteWriter().u16le(9).u16le(0).raw("chars").str());
  EXPECT_EQ(r.console.err, "");
}

TEST(DiscripExtract, RecordsThatWriteNothing) {
  struct Case {
    const char* name;
    ResourceRecord record;
    bool null;
    std::string out;
    std::string err;
  };
  // A zero length is settled before the type is looked at, so type 9 stays silent there while type
  // 6 with a length is reported. That report goes to standard output, the sound and null ones to
  // standard error.
  const Case cases[] = {
      {"no record", {}, true, "", "extract_resource - no resource specified\n"},
      {"empty slot", {{0}, {0}, kRoom}, false, "", ""},
      {"empty slot of an unknown type", {{0}, {0}, 9}, false, "", ""},
      {"sound", {{1}, {4}, kSound}, false, "", "extract_resource(sound) - sound resources are not supported!\n"},
      {"unknown type", {{1}, {4}, 6}, false, "extract_resource - unknown resource type 6 specified!\n", ""},
  };
  for (const Case& c : cases) {
    const Extracted r = extract(discResource(0x01, "data"), c.null ? nullptr : &c.record);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.console.out, c.out) << c.name;
    EXPECT_EQ(r.console.err, c.err) << c.name;
    EXPECT_EQ(r.console.status, -1) << c.name;
  }
}

TEST(DiscripExtract, AnImageThatEndsInsideAResourceEndsTheRun) {
  struct Case {
    const char* name;
    std::string image;
    ResourceRecord record;
    std::string err;
    std::string out;  // what was written before the end
  };
  // A bare room header claiming 0x40 bytes. The records below claim the same length, so no
  // mismatch message mixes with the end-of-file one.
  const std::string roomStart = discResource(0x01, "", 0x40).substr(0, 5);
  // Sizes taken from a header are written before the body: the cut costume keeps 6 header bytes
  // and 3 of its 6 body bytes, under a size of 12. A room's size is known only after its last
  // chunk, so it still reads 0 when the image ends early. Skipping a chunk past the end reports
  // nothing by itself; the read of the next chunk's length fails.
  const Case cases[] = {
      {"header beyond the end", "abc", {{0x100}, {10}, kScript}, "read_cword - unexpected EOF\n", ""},
      {"header cut", std::string("\x0A\x00\x00", 3), {{0}, {10}, kScript}, "read_cbyte - unexpected EOF\n", ""},
      {"body cut", discResource(0x03, "abcdef").substr(0, 8), {{0}, {11}, kCostume}, "read_byte - unexpected EOF\n",
       lflBlock("CO", "abcdef").substr(0, 9)},
      {"charset cut", "xyz", {{1}, {5}, kCharset}, "read_byte - unexpected EOF\n",
       ByteWriter().u16le(9).u16le(0).raw("yz").str()},
      {"room without its end mark", roomStart + roomChunk(11, "a"), {{0}, {0x40}, kRoom},
       "read_cword - unexpected EOF\n", ByteWriter().u32le(0).raw("RO").raw(lflBlock("EN", "a")).str()},
      {"room chunk cut", roomStart + roomChunk(11, "abc").substr(0, 4), {{0}, {0x40}, kRoom},
       "read_cbyte - unexpected EOF\n", ByteWriter().u32le(0).raw("RO").u32le(9).raw("EN").raw("a").str()},
      {"skipped chunk past the end", roomStart + roomChunk(10, "abc").substr(0, 4), {{0}, {0x40}, kRoom},
       "read_cword - unexpected EOF\n", ByteWriter().u32le(0).raw("RO").str()},
  };
  for (const Case& c : cases) {
    const Extracted r = extract(c.image, &c.record);
    EXPECT_EQ(r.console.status, 1) << c.name;
    EXPECT_EQ(r.console.err, c.err) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

// One entry of a part of "00.LFL": the file number byte and the offset.
std::pair<uint8_t, uint32_t> indexEntry(const std::string& index, size_t part, size_t slot) {
  // A part starts with 8 bytes (size, tag and slot count), then 5 bytes per slot. Slot 7 of the
  // part at 508 is at 508 + 8 + 35 = 551.
  const size_t at = part + 8 + 5 * slot;
  uint32_t offset = 0;
  // The offset is little-endian, so it is gathered from its last byte down. Without the cast, a
  // byte of 0x80 or more could be sign-extended and overwrite the higher bits.
  for (size_t i = 4; i > 0; --i) offset = offset << 8 | static_cast<uint8_t>(index[at + i]);
  return {static_cast<uint8_t>(index[at]), offset};
}

TEST(DiscripLflFiles, TheIndexNotesEveryListedResourceAtFullWidth) {
  // Room 5 of the table (0x827F bytes) made of empty chunks, so that its
  // block is larger than 64 KiB, and the global data for "00.LFL".
  std::string chunks = roomChunk(11, "x");
  for (int i = 0; i < 11132; ++i) chunks += roomChunk(11, "");
  const std::string room = roomResource(chunks);
  // The chunks are counted to fill the table's length exactly: 5 + 4 + 11132 * 3 + 2 = 33407 =
  // 0x827F. Any other size would bring a length mismatch message.
  ASSERT_EQ(room.size(), res_length(rooms[5]));
  const std::string global(4002, 'g');
  Stream in = streamOf(placed({{res_offset(rooms[5]), room}, {res_offset(globdata), discResource(0x11, global)}}));

  // The null pointer ends the list. Its order decides the offsets, since each resource is noted at
  // the position the output has reached.
  const ResourceRecord* const list[] = {&rooms[5], &scripts[7], &costumes[20], &globdata, &sounds[3], nullptr};
  const LflFile file = {5, list};
  Stream roomFile(std::tmpfile());
  Stream indexFile(std::tmpfile());
  const auto run = console([&] {
    // The index is shared state that writeLflFile fills and writeIndexFile reads, so it is cleared
    // first and the calls keep this order.
    clearLflIndex();
    writeLflFile(in.get(), roomFile.get(), file);
    writeIndexFile(in.get(), indexFile.get());
  });
  // The message is for globdata, the one listed record that has no slot in the index.
  EXPECT_EQ(run.out, "Unknown resource type 0 detected in LFL index!\n");
  EXPECT_EQ(run.err, "");

  const uint32_t roomBlock = 6 + 7 + 11132 * 6;
  const std::string written = contentsOf(roomFile.get());
  // The room block and the global block of 4002 + 6 bytes account for the whole file, so the
  // listed script, costume and sound add nothing.
  ASSERT_EQ(written.size(), roomBlock + 4008);
  EXPECT_EQ(written.substr(0, 6), le32(roomBlock) + "RO");
  EXPECT_EQ(written.substr(roomBlock), lflBlock("0O", global));

  const std::string index = contentsOf(indexFile.get());
  // 508 for 100 rooms, 1008 each for 200 scripts and 200 costumes, and 4008 for the global block.
  ASSERT_EQ(index.size(), 6532u);
  EXPECT_EQ(index.substr(0, 8), le32(508) + "0R" + le16(100));
  EXPECT_EQ(index.substr(508, 8), le32(1008) + "0S" + le16(200));
  EXPECT_EQ(index.substr(1516, 8), le32(1008) + "0C" + le16(200));
  EXPECT_EQ(index.substr(2524), lflBlock("0O", global));
  using Entry = std::pair<uint8_t, uint32_t>;
  EXPECT_EQ(indexEntry(index, 0, 5), Entry(5, 0));
  // Slots that no listed resource claimed keep the all-ones filler in both fields.
  EXPECT_EQ(indexEntry(index, 0, 0), Entry(0xFF, 0xFFFFFFFF));
  EXPECT_EQ(indexEntry(index, 0, 99), Entry(0xFF, 0xFFFFFFFF));
  EXPECT_EQ(indexEntry(index, 508, 7), Entry(5, roomBlock));  // past 0xFFFF
  EXPECT_EQ(indexEntry(index, 508, 6), Entry(0xFF, 0xFFFFFFFF));
  // Same offset as the script, because nothing was written between the two.
  EXPECT_EQ(indexEntry(index, 1516, 20), Entry(5, roomBlock));
  EXPECT_EQ(indexEntry(index, 1516, 199), Entry(0xFF, 0xFFFFFFFF));
  // The sound part is collected but not written.
  EXPECT_EQ(lflIndex.sounds.file[3], 5);
  // The sound comes after the global data in the list, so its offset is 66805 + 4008 = 70813.
  EXPECT_EQ(lflIndex.sounds.offset[3], roomBlock + 4008);
  EXPECT_EQ(lflIndex.sounds.file[4], 0xFF);
}

}  // namespace
