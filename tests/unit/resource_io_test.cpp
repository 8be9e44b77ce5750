// The resource extraction helpers in their plain form (discrip's; the
// complemented form of romrip is tested with romrip's modules): byte order,
// running counts, short reads, messages, the per-version accessors and
// CRC-32.
#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "crc32_patch.h"
#include "resource_writes.h"
#include "sandbox.h"
#include "support/resource/crc32.h"
#include "support/resource/resource_files.h"
#include "support/resource/resource_io.h"

using harness::console;
using harness::contentsOf;
using harness::Stream;
using harness::streamOf;

// This test program stands for discrip: the Plain form.

namespace {

// Runs the resource helpers on temporary streams and compares bytes, counts, return values and
// messages with written-out results. Calls that print or may end the program go through console,
// whose result holds stdout, stderr and the exit status; a status of -1 means the body returned.
// The accessors pick their array element by the shared version_index, so the fixture puts it back
// to 0 after each test and one test's version does not reach the next.
class ResourceIo : public testing::Test {
 protected:
  void TearDown() override { version_index = 0; }
};

TEST_F(ResourceIo, WritersPutLittleEndianBytes) {
  for (const ResourceWrite& c : kResourceWrites) {
    Stream out(std::tmpfile());
    c.write(out.get());
    EXPECT_EQ(contentsOf(out.get()), c.plain) << c.name;
  }
}

TEST_F(ResourceIo, RunningCountsWrapAt65536) {
  Stream in = streamOf("\x01\x02\x03");
  Stream out(std::tmpfile());
  uint16_t count = 65535;
  EXPECT_EQ(read_cbyte(in.get(), count), 1);
  EXPECT_EQ(count, 0);
  count = 65535;
  // A word adds 2 to the count, so 65535 + 2 wraps to 1.
  write_cword(out.get(), 0x0A0B, count);
  EXPECT_EQ(count, 1);
  count = 65534;
  // The first read took 01, so 02 03 are left and make 0x0302, low byte first; 65534 + 2 wraps to
  // 0.
  EXPECT_EQ(read_cword(in.get(), count), 0x0302);
  EXPECT_EQ(count, 0);
  write_cbyte(out.get(), 0x0C, count);
  write_cdword(out.get(), 0x11223344, count);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(contentsOf(out.get()), "\x0B\x0A\x0C\x44\x33\x22\x11");
}

TEST_F(ResourceIo, PlainShortReadsReportAndGoOn) {
  // One signature serves all the readers; the lambdas for read_byte and read_word ignore the
  // count, so it stays 0 there.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t (*read)(FILE*, uint16_t&);
    uint32_t value;
    uint16_t count;  // a failed read is counted too
    const char* message;
  };
  // A failed read gives all ones in its own width. The cut word has the byte 0x34, yet its value
  // is 0xFFFF: nothing of a partial word comes through.
  const Case cases[] = {
      {"read_byte", "", [](FILE* f, uint16_t&) -> uint32_t { return read_byte(f); }, 0xFF, 0,
       "read_byte - unexpected EOF\n"},
      {"read_word cut", "\x34", [](FILE* f, uint16_t&) -> uint32_t { return read_word(f); }, 0xFFFF, 0,
       "read_word - unexpected EOF\n"},
      {"read_cbyte", "", [](FILE* f, uint16_t& n) -> uint32_t { return read_cbyte(f, n); }, 0xFF, 1,
       "read_cbyte - unexpected EOF\n"},
      {"read_cword", "", [](FILE* f, uint16_t& n) -> uint32_t { return read_cword(f, n); }, 0xFFFF, 2,
       "read_cword - unexpected EOF\n"},
      {"read_word whole", "\x34\x12", [](FILE* f, uint16_t&) -> uint32_t { return read_word(f); }, 0x1234, 0, ""},
  };
  for (const Case& c : cases) {
    Stream in = streamOf(c.bytes);
    uint16_t count = 0;
    uint32_t value = 0;
    const auto run = console([&] { value = c.read(in.get(), count); });
    // In the plain form a short read prints its message and returns, so even the failing cases end
    // with -1.
    EXPECT_EQ(run.status, -1) << c.name;
    EXPECT_EQ(run.err, c.message) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

TEST_F(ResourceIo, MessagesEndTheirLine) {
  const auto logged = console([] { resource::log_line("Creating %s...", "01.LFL"); });
  EXPECT_EQ(logged.out, "Creating 01.LFL...\n");
  EXPECT_EQ(logged.status, -1);

  // A failed check prints and goes on in this form, so the line logged after it still reaches
  // stdout.
  const auto plain = console([] {
    resource::check(true, "not printed");
    resource::check(false, "was %04X, expected %04X", 0xBA55u, 0x10u);
    resource::log_line("after");
  });
  EXPECT_EQ(plain.err, "was BA55, expected 0010\n");
  EXPECT_EQ(plain.out, "after\n");
  EXPECT_EQ(plain.status, -1);

  // Unlike check, fail ends the program with status 1 in the plain form too.
  const auto failed = console([] { resource::fail("ROM contents not recognized! (%08X)", 0u); });
  EXPECT_EQ(failed.err, "ROM contents not recognized! (00000000)\n");
  EXPECT_EQ(failed.status, 1);
}

TEST_F(ResourceIo, CopiesStopAtTheFirstShortRead) {
  Stream in = streamOf("abc");
  Stream out(std::tmpfile());
  uint32_t copied = 0;
  // The fourth read finds the end; the 0xFF it gives is not written, and the result counts the
  // three bytes that were.
  const auto run = console([&] { copied = copy_resource_bytes(in.get(), out.get(), 10); });
  EXPECT_EQ(copied, 3u);
  EXPECT_EQ(run.err, "read_byte - unexpected EOF\n");  // once, not for each missing byte
  EXPECT_EQ(contentsOf(out.get()), "abc");

  Stream counted = streamOf("xy");
  Stream counter(std::tmpfile());
  // The running count wraps (65534 + 2 gives 0) while the returned number of bytes stays 2.
  uint16_t written = 65534;
  const auto run2 = console([&] { copied = copy_resource_cbytes(counted.get(), counter.get(), 2, written); });
  EXPECT_EQ(copied, 2u);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(run2.err, "");
}

TEST_F(ResourceIo, AccessorsReadTheDetectedVersion) {
  const BasicResourceRecord<4> room = {{0x14001, 0x14001, 0x14001, 0x14001}, {0x0D0C, 0x0D0C, 0x0D12, 0x0D76}, 2};
  // At version 2 the offset is 7 and the length 0, which still counts as a used record; at version
  // 3 both are 0, which makes it empty.
  const BasicResourceRecord<4> empty = {{0, 0, 7, 0}, {0, 0, 0, 0}, 2};
  version_index = 2;
  EXPECT_EQ(res_length(room), 0x0D12);
  EXPECT_EQ(res_offset(room), 0x14001u);
  EXPECT_FALSE(res_empty(empty));
  version_index = 3;
  EXPECT_EQ(res_length(room), 0x0D76);
  EXPECT_TRUE(res_empty(empty));
  // Four elements have the indexes 0 to 3, so 4 and -1 are the nearest ones outside; both must end
  // the run instead of reading there.
  for (int32_t wrong : {4, -1}) {
    version_index = wrong;
    const auto run = console([&] { res_offset(room); });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("failed check"), std::string::npos);
  }
  // 'R' (0x52) is the low byte, so write_word puts the letters into the file in reading order.
  EXPECT_EQ(tag_word("RO"), 0x4F52);
}

TEST_F(ResourceIo, Crc32HasTheCommonForm) {
  const std::string check = "123456789";
  Crc32 crc;
  for (char c : check) crc.add(static_cast<uint8_t>(c));
  EXPECT_EQ(crc.value(), 0xCBF43926u);
  EXPECT_EQ(Crc32().value(), 0u);

  // The test builder agrees, and its reverse computation hits any target.
  std::string bytes = "0123456789abcdef";
  forceCrc32(bytes, 6, 0x29EED3C5);
  EXPECT_EQ(crc32Of(bytes), 0x29EED3C5u);

  Stream in = streamOf(check);
  Crc32 streamed;
  EXPECT_TRUE(add_stream_bytes(streamed, in.get(), 9));
  EXPECT_EQ(streamed.value(), 0xCBF43926u);
  // Two of the three bytes wanted exist, so the call returns false; the sum itself is not looked
  // at again.
  Stream cut = streamOf("12");
  bool complete = true;
  const auto run = console([&] { complete = add_stream_bytes(streamed, cut.get(), 3); });
  EXPECT_FALSE(complete);
  EXPECT_EQ(run.err, "read_byte - unexpected EOF\n");
}

TEST_F(ResourceIo, OutputFilesThatCannotBeWrittenEndTheRun) {
  harness::Sandbox box;
  box.makeDir("dir");
  box.write("in.bin", "x");
  // A directory cannot be opened for writing: the failure's own text comes first, then the path
  // with the system's reason.
  const auto created = console([&] { WrittenFile::output(box.path("dir"), &kIndexFileFailure); });
  EXPECT_EQ(created.err, "Error: unable to create index file!\n" + box.path("dir") + ": Is a directory\n");
  EXPECT_EQ(created.status, 1);

  const auto closed = console([&] {
    // /dev/full opens normally but refuses written data for lack of space. Four bytes can wait in
    // the stream's buffer, so the error may not show before commit.
    WrittenFile full = WrittenFile::output("/dev/full", &kRoomFileFailure);
    std::fputs("data", full.stream());
    full.commit();
  });
  EXPECT_EQ(closed.err, "Error: unable to write /dev/full!\n/dev/full: No space left on device\n");
  EXPECT_EQ(closed.status, 1);

  // Both paths name one file in different spellings, so comparing the strings would not find the
  // match.
  const auto same = console([&] { refuse_input_as_output(box.path("in.bin").c_str(), box.path("./in.bin").c_str()); });
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.err.find("would be overwritten"), std::string::npos);
  const auto other = console([&] { refuse_input_as_output(box.path("in.bin").c_str(), box.path("dir").c_str()); });
  EXPECT_EQ(other.status, -1);
}

}  // namespace
