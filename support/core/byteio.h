// Unsigned integers of explicit byte order on byte streams, and stream sizes.
//
// Readers are the checked reader's rest of a stream (see byte_reader.h) and
// do not test for the end of the stream: a missing byte reads as the
// end-of-file value of getc (-1). So readU8 gives
// 0xFF, a cut big-endian value reads as all ones, and a cut little-endian
// value has 0xFF in each missing byte. Callers that must tell a real value
// from the end of the stream test feof() after the read. An input file that
// shrank since it was opened ends the run instead (see input_file.h).
#pragma once

#include <cstdint>
#include <cstdio>

uint8_t readU8(FILE* stream);
uint16_t readU16BE(FILE* stream);
uint16_t readU16LE(FILE* stream);
uint32_t readU32BE(FILE* stream);
uint32_t readU32LE(FILE* stream);

// Writers emit one byte at a time through writeU8; write errors show in
// ferror(), and the first one's cause is noted (noteFailedWrite).
void writeU8(FILE* stream, uint32_t value);  // the low 8 bits
void writeU16BE(FILE* stream, uint16_t value);
void writeU16LE(FILE* stream, uint16_t value);
void writeU32BE(FILE* stream, uint32_t value);
void writeU32LE(FILE* stream, uint32_t value);

// The writers that go on after a failed write (the byte writers, the copy
// helper) note its cause, the errno of that moment, for whoever closes the
// stream: by then errno holds whatever a later call left in it. Only the
// first failure of a stream is kept.
void noteFailedWrite(FILE* stream);
// The cause noted for the stream, or 0; forgotten at once.
int takeFailedWrite(FILE* stream);

// Size of an open stream in bytes; the stream position is kept.
uint32_t streamSize(FILE* stream);
// The same without the 32-bit cut, for bounds checks on large files.
uint64_t streamLength(FILE* stream);
