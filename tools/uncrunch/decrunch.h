// Crunched files: an LZ bit stream read backwards from the end of the file
// that fills the output from its last byte towards its first.
//
// Layout (32-bit values big-endian):
//   size - 4   unpacked length L
//   size - 8   first bit word: its highest set bit marks the end, the bits
//              below it are the first bits of the stream
//   below      further bit words, going backwards from size - 12, each
//              supplying all 32 bits
// Bits are taken from each word lowest first.
#pragma once

#include <cstdint>

#include "support/core/byte_reader.h"

// The smallest crunched file: the first bit word and the unpacked length.
constexpr uint64_t kTrailerSize = 8;

// The unpacked length L of a file of at least kTrailerSize bytes (or of its
// last kTrailerSize bytes).
uint32_t unpackedLength(ByteReader packed);

// False when the bit words of `packed` are too few to produce L bytes with
// any token stream, so that decrunching must fail: a 256-byte copy, the
// densest token, costs 23 bits. Lets a caller refuse a length before it
// allocates the output.
bool lengthFitsBits(ByteReader packed);
// The same from the last kTrailerSize bytes of a file of `size` bytes alone.
bool lengthFitsBits(uint64_t size, ByteReader trailer);

// Fills `out` (L bytes) from a file of at least kTrailerSize bytes. False on
// any inconsistency: bit words running out before the start of the file, a
// token longer than the space left, or a copy whose source is not an
// already written byte of the output. With `unusedWords`, it is given the
// number of bit words below those the stream took (0 when the stream runs
// to the start of the file).
bool decrunch(ByteReader packed, uint8_t* out, uint64_t* unusedWords = nullptr);
