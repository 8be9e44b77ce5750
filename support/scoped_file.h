// Streams that close themselves, so that a run can end at any point without
// leaving one behind, and the creation of written files that ends the run
// when it fails.
#pragma once

#include <cstdio>
#include <memory>
#include <utility>

#include "support/diagnostics.h"
#include "support/files.h"

struct FileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};

using ScopedFile = std::unique_ptr<FILE, FileCloser>;

// fopen into a ScopedFile; empty when the open failed.
inline ScopedFile openScoped(const char* path, const char* mode) { return ScopedFile(std::fopen(path, mode)); }

// A file opened for writing. When the open failed, prints
// "Can't open file <path> for writing!" and ends the run with status 1.
inline ScopedFile openedOrExit(FILE* stream, const char* path) {
  if (!stream) {
    std::printf("Can't open file %s for writing!\n", path);
    exitProgram(1);
  }
  return ScopedFile(stream);
}

// After the closing of a written file: when a write or the close failed,
// prints "Can't write file <path>!" and ends the run with status 1.
inline void closedOrExit(bool written, const char* path) {
  if (!written) {
    std::printf("Can't write file %s!\n", path);
    exitProgram(1);
  }
}

// Creates (or empties) a file for writing, or ends the run as openedOrExit.
inline ScopedFile createOrExit(const char* path) { return openedOrExit(std::fopen(path, "wb"), path); }

// Closes a written file, or ends the run as closedOrExit.
inline void closeOrExit(ScopedFile file, const char* path) { closedOrExit(closeWritten(file.release()), path); }

// The same for a per-sound temporary file written anew (openForRewrite).
inline ScopedFile rewriteOrExit(const char* path) { return openedOrExit(openForRewrite(path), path); }
inline void closeRewrittenOrExit(ScopedFile file, const char* path) {
  closedOrExit(closeRewritten(file.release()), path);
}
