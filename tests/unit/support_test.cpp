// The support library: byte readers at the end of a stream, writers' byte
// order, stream sizes, the message frames, the checked byte reader and the
// process helper.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sandbox.h"
#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/jobs/process.h"

namespace {

// A temporary stream holding the given bytes, positioned at its start.
FILE* streamOf(const std::string& bytes) {
  // The file disappears when it is closed, which is left to the caller.
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Closes the stream as well, so f must not be used or closed after this call.
std::string contents(FILE* f) {
  std::rewind(f);
  std::string bytes;
  // An int keeps EOF apart from a data byte 0xFF.
  for (int c; (c = std::getc(f)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(f);
  return bytes;
}

TEST(ByteReaders, GiveTheEndOfFileValues) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t (*read)(FILE*);
    uint32_t expected;
  };
  // A little-endian reader puts 0xFF where a byte is missing, so "\x34" gives 0xFF34. A big-endian
  // one gives all ones as soon as one byte is missing: "\x12" gives 0xFFFF and three zero bytes
  // give 0xFFFFFFFF.
  const Case cases[] = {
      {"u8 empty", "", [](FILE* f) -> uint32_t { return readU8(f); }, 0xFF},
      {"u8", "\x7f", [](FILE* f) -> uint32_t { return readU8(f); }, 0x7F},
      {"u16be", "\x12\x34", [](FILE* f) -> uint32_t { return readU16BE(f); }, 0x1234},
      {"u16be cut", "\x12", [](FILE* f) -> uint32_t { return readU16BE(f); }, 0xFFFF},
      {"u16be empty", "", [](FILE* f) -> uint32_t { return readU16BE(f); }, 0xFFFF},
      {"u16le", "\x34\x12", [](FILE* f) -> uint32_t { return readU16LE(f); }, 0x1234},
      {"u16le cut", "\x34", [](FILE* f) -> uint32_t { return readU16LE(f); }, 0xFF34},
      {"u32be", "\x12\x34\x56\x78", readU32BE, 0x12345678},
      {"u32be cut", std::string(3, '\0'), readU32BE, 0xFFFFFFFF},
      {"u32be empty", "", readU32BE, 0xFFFFFFFF},
      {"u32le", "\x78\x56\x34\x12", readU32LE, 0x12345678},
      {"u32le cut", "\x34\x12", readU32LE, 0xFFFF1234},
      {"u32le empty", "", readU32LE, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    FILE* f = streamOf(c.bytes);
    EXPECT_EQ(c.read(f), c.expected) << c.name;
    std::fclose(f);
  }
}

TEST(ByteWriters, WriteTheirByteOrder) {
  FILE* f = std::tmpfile();
  // Only the low 8 bits are written: 0x1FF becomes 0xFF.
  writeU8(f, 0x1FF);
  writeU16BE(f, 0x1234);
  writeU16LE(f, 0x1234);
  writeU32BE(f, 0xA1B2C3D4);
  writeU32LE(f, 0xA1B2C3D4);
  EXPECT_EQ(contents(f), std::string("\xFF\x12\x34\x34\x12\xA1\xB2\xC3\xD4\xD4\xC3\xB2\xA1", 13));
}

TEST(StreamSize, KeepsThePosition) {
  FILE* empty = streamOf("");
  EXPECT_EQ(streamSize(empty), 0u);
  std::fclose(empty);

  FILE* f = streamOf("abcdefg");
  std::fseek(f, 3, SEEK_SET);
  EXPECT_EQ(streamSize(f), 7u);
  EXPECT_EQ(std::ftell(f), 3);
  EXPECT_EQ(streamLength(f), 7u);
  // Byte 3 is 'd', so neither streamSize nor streamLength has moved the position.
  EXPECT_EQ(std::getc(f), 'd');
  std::fclose(f);
}

TEST(Messages, UseTheirFrames) {
  // EXPECT_EXIT runs its statement in a child process and matches the child's stderr against the
  // pattern, so the test itself goes on after a fatal error.
  EXPECT_EXIT(fatalError("compression error"), testing::ExitedWithCode(1), "^ERROR: compression error!\n$");
  // The "%d" comes in as an argument and must come out unchanged; formatting the finished message
  // a second time would replace it.
  EXPECT_EXIT(fatalError("%s", "100%d done"), testing::ExitedWithCode(1), "^ERROR: 100%d done!\n$");
  EXPECT_EXIT(failedCheck("tag == 'FRME'"), testing::ExitedWithCode(1), "^ERROR: failed check: tag == 'FRME'!\n$");
  EXPECT_EXIT(
      {
        printWarning("inexact sample rate used: %i (0x%x)", 10000, 0x9c);
        printWarning("%s", "50%d");
        exitProgram(0);
      },
      testing::ExitedWithCode(0), "^WARNING: inexact sample rate used: 10000 \\(0x9c\\)!\nWARNING: 50%d!\n$");
}

TEST(Messages, LongMessagesAreCutNotOverrun) {
  const std::string longText(5000, 'x');
  // The text is cut to 1023 characters, and the frame's "!" and newline still follow it.
  EXPECT_EXIT(fatalError("%s", longText.c_str()), testing::ExitedWithCode(1), "^ERROR: x{1023}!\n$");
}

TEST(CopyBytes, StopsAtTheCountOrAtTheEnd) {
  const std::string source(5000, 'q');
  // Asking for 9000 of 5000 bytes copies 5000 and reports that number.
  for (uint64_t count : {0ull, 1ull, 2048ull, 2049ull, 5000ull, 9000ull}) {
    FILE* in = streamOf(source);
    FILE* out = std::tmpfile();
    const uint64_t copied = copyBytes(in, out, count);
    EXPECT_EQ(copied, std::min<uint64_t>(count, 5000)) << count;
    // contents closes out, so only in is left to close.
    EXPECT_EQ(contents(out), source.substr(0, copied));
    std::fclose(in);
  }
}

TEST(ByteReader, ChecksEveryAccess) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  const ByteReader view(bytes, sizeof bytes);
  // Bytes 1 to 4 are 2, 3, 4, 5; the first is the lowest, which gives 0x05040302.
  EXPECT_EQ(view.u32le(1), 0x05040302u);
  EXPECT_EQ(view.u32be(0), 0x01020304u);
  EXPECT_EQ(view.u16le(3), 0x0504u);
  // An empty range at the very end is inside the buffer; one that starts beyond the end is not.
  EXPECT_TRUE(view.contains(5, 0));
  EXPECT_FALSE(view.contains(6, 0));
  EXPECT_FALSE(view.contains(1, UINT64_MAX));  // the sum would wrap
  // The sub-view holds 3, 4, 5 and counts from its own start, so index 2 is the 5.
  EXPECT_EQ(view.sub(2, 3).u8(2), 5);
  // Offset 2 plus 4 bytes ends at 6, one past the buffer.
  EXPECT_EXIT(view.u32le(2), testing::ExitedWithCode(1), "failed check: 4 bytes at offset 2");
  EXPECT_EXIT(view.sub(4, 2), testing::ExitedWithCode(1), "failed check");
  // Reads without an offset take bytes off the front: after two of the five, offset 0 means the
  // third byte and the size is 3.
  ByteReader front(bytes, sizeof bytes);
  EXPECT_EQ(front.u16le(), 0x0201u);
  EXPECT_EQ(front.u8(0), 3u);
  EXPECT_EQ(front.size(), 3u);
  EXPECT_EXIT(front.u32le(), testing::ExitedWithCode(1), "failed check: 4 bytes at offset 0 inside a buffer of 3 bytes");
}

// A range of a stream is read in order and never past its end; a sub-range
// is taken out of it, and a read past either ends the run.
TEST(ByteReader, ReadsAStreamInsideItsShrinkingRange) {
  FILE* f = streamOf(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
  // The stream has a ninth byte, so a read that stops after eight is stopped by the range and not
  // by the end of the file.
  ByteReader range(f, 8, "test record");
  EXPECT_EQ(range.u16le(), 0x0201u);
  EXPECT_EQ(range.u16be(), 0x0304u);
  // The outer range gives up these bytes at once: 8 - 4 - 3 leaves 1.
  ByteReader inner = range.next(3, "inner field");
  EXPECT_EQ(range.size(), 1u);
  EXPECT_EQ(inner.u8(), 5u);
  EXPECT_EXIT(inner.u32le(), testing::ExitedWithCode(1), "failed check: the inner field runs past the end of its chunk");
  // Both readers take from the same stream, so the inner one must be used up before the outer one
  // goes on; otherwise range.u8() would not get byte 8.
  inner.skip(2);
  EXPECT_EQ(range.u8(), 8u);
  EXPECT_EXIT(range.u8(), testing::ExitedWithCode(1), "failed check: the test record runs past the end of its chunk");
  // The message names the range that is too short, not the field asked for.
  EXPECT_EXIT(range.next(1, "x"), testing::ExitedWithCode(1), "test record");
  std::fclose(f);
}

// How a program ended, and the line that says why it failed.
TEST(RunProgram, TellsHowTheProgramEnded) {
  // What number means depends on kind: the exit status, the signal, or the errno value of a failed
  // start.
  struct Case {
    std::vector<std::string> args;
    ProgramEnd::Kind kind;
    int number;
    std::string why;
  };
  // A name without a slash is looked up on the search path; one with a slash is taken as a path,
  // so its message does not mention the search.
  const Case cases[] = {
      {{"true"}, ProgramEnd::Exited, 0, "true ended with status 0"},
      {{"sh", "-c", "exit 3"}, ProgramEnd::Exited, 3, "sh ended with status 3"},
      {{"sh", "-c", "kill -9 $$"}, ProgramEnd::Killed, 9, "sh was killed by signal 9"},
      {{"no-such-program-anywhere"}, ProgramEnd::NotStarted, ENOENT,
       "no-such-program-anywhere was not found on the search path"},
      {{"/no/such/lame"}, ProgramEnd::NotStarted, ENOENT, "/no/such/lame was not found"},
      {{"/"}, ProgramEnd::NotStarted, EACCES, "/ could not be started: Permission denied"},
      // An argument with blanks and shell characters arrives as it is.
      {{"test", "a b;$(x)", "=", "a b;$(x)"}, ProgramEnd::Exited, 0, "test ended with status 0"},
  };
  for (const Case& c : cases) {
    const ProgramEnd end = runProgram(c.args);
    EXPECT_EQ(end.kind, c.kind) << c.args[0];
    EXPECT_EQ(end.number, c.number) << c.args[0];
    EXPECT_EQ(end.succeeded(), c.kind == ProgramEnd::Exited && c.number == 0) << c.args[0];
    EXPECT_EQ(whyProgramFailed(c.args[0], end), c.why);
  }
  // With no arguments there is no args[0] to name, so this case stands outside the table.
  EXPECT_EQ(runProgram({}).kind, ProgramEnd::NotStarted);
}

}  // namespace
