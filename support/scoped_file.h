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

// Creates (or empties) a file for writing. When that fails, prints
// "Can't open file <path> for writing!" and ends the run with status 1.
inline ScopedFile createOrExit(const char* path) {
  ScopedFile file = openScoped(path, "wb");
  if (!file) {
    std::printf("Can't open file %s for writing!\n", path);
    exitProgram(1);
  }
  return file;
}

// Closes a written file. When a write or the close failed, prints
// "Can't write file <path>!" and ends the run with status 1.
inline void closeOrExit(ScopedFile file, const char* path) {
  if (!closeWritten(file.release())) {
    std::printf("Can't write file %s!\n", path);
    exitProgram(1);
  }
}
