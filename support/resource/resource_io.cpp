// Console messages, byte readers and writers of the resource extractors.
#include "support/resource/resource_io.h"

#include <sys/types.h>

#include <cstdarg>
#include <string>

#include "support/core/byte_reader.h"
#include "support/core/diagnostics.h"

// Turns stdio streams into little-endian values and back. The readers share one failure path:
// readOne and readTwo report through check, which either ends the run or lets them return all
// ones. Everything written passes through write_byte, so complementing happens in a single place,
// while input bytes are taken as they stand. The counted variants add to a tally that the caller
// owns.
int32_t version_index = 0;

namespace {

ResourceIoForm runForm = ResourceIoForm::Plain;

}  // namespace

void use_resource_io_form(ResourceIoForm form) { runForm = form; }

namespace {

// Standard output is flushed before a message on standard error, so that
// the two keep their order when both go to one place.
void printLine(FILE* stream, const char* format, va_list args) {
  if (stream == stderr) std::fflush(stdout);
  std::vfprintf(stream, format, args);
  std::fputc('\n', stream);
}

// A failed check that ends the run: its line on standard error, status 1.
constexpr Ending kFailed = {"", Stream::Err, 1};

// The formatted text and its line feed.
std::string lineOf(const char* format, va_list args) { return formatTextList(format, args) + "\n"; }

// A read of the rest of `stream` that met its end fails the check named
// after the reader.
bool whole(const ByteReader& rest, const char* reader) {
  if (!rest.metEnd()) return true;
  resource::check(false, "%s - unexpected EOF", reader);
  return false;
}

// One byte; 0xFF when it is missing.
uint8_t readOne(FILE* stream, const char* reader) {
  ByteReader rest = ByteReader::untilEnd(stream);
  const uint8_t value = rest.u8();
  whole(rest, reader);
  return value;
}

// Two bytes, low byte first; all ones when either is missing.
uint16_t readTwo(FILE* stream, const char* reader) {
  ByteReader rest = ByteReader::untilEnd(stream);
  const uint16_t value = rest.u16le();
  return whole(rest, reader) ? value : 0xFFFF;
}

// Copies up to `count` bytes, each read under the reader's name; stops at
// the first that is missing. Returns the bytes copied.
template <class Write>
uint32_t copyBytesOf(FILE* from, uint32_t count, const char* reader, Write write) {
  ByteReader rest = ByteReader::untilEnd(from);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t value = rest.u8();
    if (!whole(rest, reader)) return i;
    write(value);
  }
  return count;
}

}  // namespace

namespace resource {

void log_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printLine(stdout, format, args);
  va_end(args);
}

void fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = lineOf(format, args);
  va_end(args);
  endRunWith(kFailed, line);
}

void check(bool condition, const char* format, ...) {
  if (condition) return;
  va_list args;
  va_start(args, format);
  const std::string line = lineOf(format, args);
  va_end(args);
  if (runForm == ResourceIoForm::Complemented) endRunWith(kFailed, line);
  printToStderr("%s", line.c_str());
}

}  // namespace resource

uint8_t read_byte(FILE* stream) { return readOne(stream, "read_byte"); }
uint16_t read_word(FILE* stream) { return readTwo(stream, "read_word"); }

void write_byte(FILE* stream, uint32_t value) {
  const uint32_t mask = runForm == ResourceIoForm::Complemented ? 0xFF : 0x00;
  std::putc(static_cast<int>((value ^ mask) & 0xFF), stream);
}

void write_word(FILE* stream, uint32_t value) {
  write_byte(stream, value);
  write_byte(stream, value >> 8);
}

void write_dword(FILE* stream, uint32_t value) {
  write_word(stream, value);
  write_word(stream, value >> 16);
}

uint8_t read_cbyte(FILE* stream, uint16_t& count) {
  const uint8_t value = readOne(stream, "read_cbyte");
  count = static_cast<uint16_t>(count + 1);
  return value;
}

uint16_t read_cword(FILE* stream, uint16_t& count) {
  const uint16_t value = readTwo(stream, "read_cword");
  count = static_cast<uint16_t>(count + 2);
  return value;
}

void write_cbyte(FILE* stream, uint32_t value, uint16_t& count) {
  write_byte(stream, value);
  count = static_cast<uint16_t>(count + 1);
}

void write_cword(FILE* stream, uint32_t value, uint16_t& count) {
  write_word(stream, value);
  count = static_cast<uint16_t>(count + 2);
}

void write_cdword(FILE* stream, uint32_t value, uint16_t& count) {
  write_dword(stream, value);
  count = static_cast<uint16_t>(count + 4);
}

uint32_t copy_resource_bytes(FILE* from, FILE* to, uint32_t count) {
  return copyBytesOf(from, count, "read_byte", [to](uint8_t value) { write_byte(to, value); });
}

uint32_t copy_resource_cbytes(FILE* from, FILE* to, uint32_t count, uint16_t& written) {
  return copyBytesOf(from, count, "read_cbyte", [to, &written](uint8_t value) { write_cbyte(to, value, written); });
}

size_t version_slot(size_t versions) {
  if (version_index < 0 || static_cast<size_t>(version_index) >= versions) {
    failedCheck("version_index names one of the table's versions");
  }
  return static_cast<size_t>(version_index);
}

bool place_at(FILE* stream, uint64_t position) {
  if (position > INT64_MAX) return false;
  if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0) return true;
  // An image held in memory cannot be placed past its end, where a file
  // can; a read there meets the end all the same.
  return fseeko(stream, 0, SEEK_END) == 0 && ftello(stream) < static_cast<off_t>(position);
}

void seek_to(FILE* stream, uint64_t position) {
  if (!place_at(stream, position)) failedCheck("the input can seek to the resource");
}
