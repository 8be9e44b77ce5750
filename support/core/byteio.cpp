// Unsigned integers of explicit byte order on byte streams, and stream sizes.
#include "support/core/byteio.h"

#include <sys/types.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "support/core/byte_reader.h"

namespace {

// Never destroyed: a run may still write while it ends.
std::mutex& failedMutex = *new std::mutex;
// Holds at most one error per stream, until takeFailedWrite removes it.
std::map<FILE*, int>& failedWrites = *new std::map<FILE*, int>;

}  // namespace

void noteFailedWrite(FILE* stream) {
  // Copied before the lock is taken, because later library calls may change errno.
  const int error = errno;
  const std::lock_guard<std::mutex> lock(failedMutex);
  // emplace leaves an existing entry alone, so the first error of a stream is the one kept. An
  // errno of 0 becomes EIO, as 0 means "no failure" to takeFailedWrite.
  failedWrites.emplace(stream, error != 0 ? error : EIO);
}

int takeFailedWrite(FILE* stream) {
  const std::lock_guard<std::mutex> lock(failedMutex);
  const auto found = failedWrites.find(stream);
  if (found == failedWrites.end()) return 0;
  const int error = found->second;
  // Removed once reported, so a second call returns 0 and a later stream at the same address does
  // not inherit the error.
  failedWrites.erase(found);
  return error;
}

// Each reader reads from the rest of the stream, whose end gives the
// end-of-file values of byteio.h.
uint8_t readU8(FILE* stream) { return ByteReader::untilEnd(stream).u8(); }
// If only the byte 0x12 is left, this gives 0xFFFF, while readU16LE gives 0xFF12.
uint16_t readU16BE(FILE* stream) { return ByteReader::untilEnd(stream).u16be(); }
uint16_t readU16LE(FILE* stream) { return ByteReader::untilEnd(stream).u16le(); }
uint32_t readU32BE(FILE* stream) { return ByteReader::untilEnd(stream).u32be(); }
uint32_t readU32LE(FILE* stream) { return ByteReader::untilEnd(stream).u32le(); }

void writeU8(FILE* stream, uint32_t value) {
  // The mask lets the wider writers pass shifted values as they are: for 0x1234, writeU16BE passes
  // 0x12 and then 0x1234, of which 0x34 is written.
  if (std::putc(static_cast<int>(value & 0xFFu), stream) == EOF) noteFailedWrite(stream);
}

void writeU16BE(FILE* stream, uint16_t value) {
  writeU8(stream, value >> 8);
  writeU8(stream, value);
}

void writeU16LE(FILE* stream, uint16_t value) {
  writeU8(stream, value);
  writeU8(stream, value >> 8);
}

void writeU32BE(FILE* stream, uint32_t value) {
  writeU8(stream, value >> 24);
  writeU8(stream, value >> 16);
  writeU8(stream, value >> 8);
  writeU8(stream, value);
}

void writeU32LE(FILE* stream, uint32_t value) {
  writeU8(stream, value);
  writeU8(stream, value >> 8);
  writeU8(stream, value >> 16);
  writeU8(stream, value >> 24);
}

uint64_t streamLength(FILE* stream) {
  const off_t position = ftello(stream);
  fseeko(stream, 0, SEEK_END);
  const off_t size = ftello(stream);
  // Puts the stream back where the caller had it, so measuring does not disturb reading in
  // progress.
  fseeko(stream, position, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

// Keeps the low 32 bits only; lengths of 4 GiB and more need streamLength.
uint32_t streamSize(FILE* stream) { return static_cast<uint32_t>(streamLength(stream)); }
