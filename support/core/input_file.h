// Input files: opened without waiting, refused unless they are regular
// files, and watched as they are read, so that a file that shrinks while a
// run reads it ends the run instead of passing for its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/core/diagnostics.h"
#include "support/core/platform.h"

class InputFile {
 public:
  enum Status {
    Open,
    CannotOpen,  // errno tells why (error())
    NotRegular,  // a directory, device or pipe: closed again at once
  };
  // What opening something that is no regular file does.
  enum class Irregular {
    Refuse,  // ends the run: "ERROR: <path> is not a regular file!", status 1
    Report,  // gives NotRegular, for the caller's own message
  };

  InputFile() = default;
  // Opens `path` for reading. The open never waits (a pipe without a writer
  // would hold it), and what it opened is checked on the open descriptor.
  // With a form, a file that does not open ends the run in that form.
  explicit InputFile(const std::string& path, const FailureForm* form = nullptr,
                     Irregular irregular = Irregular::Refuse);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Status status() const { return status_; }
  bool isOpen() const { return status_ == Open; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  FILE* stream() const { return stream_; }
  // The size when it was opened; reads are checked against it.
  uint64_t size() const { return identity_.size; }
  const platform::FileInfo& identity() const { return identity_; }

  void close();

 private:
  std::string path_;
  FILE* stream_ = nullptr;
  platform::FileInfo identity_;
  Status status_ = CannotOpen;
  int error_ = 0;
};

// A read of `stream` came up short, at its position or, for a read at a
// given offset, at `reachedAt`. When the stream is that of an open
// InputFile that is now shorter than when it was opened, or that cannot be
// read, the run ends with a failed check naming the file. Otherwise the
// read met the end the file had from the start, and the caller goes on as
// at the end of the file. The byte readers and the copy helpers call it.
// The open InputFiles are known process-wide, by their streams: the readers
// are given a bare stream, and any thread may read one of them.
void checkShortRead(FILE* stream, int64_t reachedAt = -1);

// Reads up to `count` bytes; a short read goes through checkShortRead.
// Returns the bytes read.
size_t readBytes(FILE* from, void* into, size_t count);
