// The one copy helper: stream to stream in pieces of at most 2048 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr size_t kCopyPiece = 2048;

// Copies up to `count` bytes from the current position of `from` to `to`,
// stopping early when a read returns nothing (an input file that shrank
// ends the run, see input_file.h). Write errors show in ferror(to), and the
// first one's cause is noted (noteFailedWrite), for the close of `to` to
// report. Returns the bytes copied.
uint64_t copyBytes(FILE* from, FILE* to, uint64_t count);

// Copies everything from the current position of `from` to its end.
// Returns the bytes copied.
uint64_t copyToEnd(FILE* from, FILE* to);

// Copies `count` bytes from `offset` of `from` to the end of what `to` holds,
// for a member extracted whole: in one read and one write up to 1 MiB, and
// beyond in the kernel where the system can (no pieces pass through the
// tool). A read that ends early goes through
// checkShortRead. Returns the bytes copied: fewer when the input ended or a
// write failed (errno tells why).
uint64_t copyRange(FILE* from, uint64_t offset, uint64_t count, FILE* to);
