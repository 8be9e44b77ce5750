// The files a run writes: its outputs, whole or not at all, and its
// fixed-name temporary files; and the one way in which a failure to create
// or to write one of them ends the run.
#pragma once

#include <cstdio>
#include <string>

#include "support/core/diagnostics.h"
#include "support/core/interruption.h"
#include "support/core/platform.h"

class WrittenFile {
 public:
  enum Status {
    Open,
    CannotCreate,  // errno tells why (error())
    NotRegular,    // members only: a directory, device or pipe stands there, left untouched
    IsInput,       // members only: the name leads to the container being read, left untouched
  };

  WrittenFile() = default;

  // An output: written under a temporary name of this run beside `path`,
  // in its directory, and renamed over it by commit(); so a file standing
  // under `path` stays byte for byte as it was until the new one is whole,
  // and the temporary goes however the run ends. Where nothing stands under
  // `path`, the file is made without a name where the system can, and
  // commit() links it in: then not even a killed run leaves anything. Through
  // a link the file it leads to is replaced. A device or pipe standing at
  // `path` is written directly. With a form, a failure ends the run in that
  // form.
  static WrittenFile output(const std::string& path, const FailureForm* form = nullptr);

  // An output for a member of `container`: as output(), but only a regular
  // file (or nothing) may stand at `path`, and never the container itself.
  static WrittenFile member(const std::string& path, const platform::FileInfo& container);

  // A fixed-name temporary file, made afresh under its own name: whatever
  // stood there is removed first (a link is removed, never followed), and
  // the file is created exclusively. Only a file that this run made there
  // and that still stands there alone is written over in place instead, and
  // cut to length by commit().
  static WrittenFile scratch(const std::string& path, const FailureForm* form = nullptr);

  // A scratch file of the run beside `target`, under a hidden name of its
  // own as an output's temporary is, so that no file of the user's stands
  // there. Once committed it stays for reading back by hiddenPath(), until
  // the object goes or the run ends, however it ends. Failures are reported
  // under the name `target`.
  static WrittenFile besideOutput(const std::string& target, const FailureForm* form = nullptr);

  ~WrittenFile();
  WrittenFile(WrittenFile&& other) noexcept;
  WrittenFile& operator=(WrittenFile&& other) noexcept;
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  Status status() const { return status_; }
  // Created, and not yet committed or abandoned.
  bool isOpen() const { return stream_ != nullptr; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  // Where a file made by besideOutput() lies.
  const std::string& hiddenPath() const { return temporary_; }
  // Open for writing and reading, so that a format can be patched in place.
  FILE* stream() const { return stream_; }

  // Flushes, checks every write and the close, and puts the file in place;
  // an output that replaces a file is flushed to disk before, and every
  // file is noted for the flush that precedes status 0 (disk_flush.h).
  // False when anything failed; an output's temporary is then removed. With
  // a form, a failure ends the run in that form instead.
  bool commit();

 private:
  // An output at `path` to be put where `target` is; `existing` is what
  // stands there, or null, and `free` that not even a link stands there.
  static WrittenFile replacing(const std::string& path, const std::string& target,
                               const platform::FileInfo* existing, bool free, const FailureForm* form);
  void opened();
  bool nameUnnamed();
  void abandon();
  bool fail(const char* format, int error);

  std::string path_;         // as the caller named it
  std::string target_;       // the name the file takes (a link's target)
  std::string temporary_;    // an output's name until commit(); empty when written directly
  FILE* stream_ = nullptr;
  const FailureForm* form_ = nullptr;
  Status status_ = CannotCreate;
  int error_ = 0;
  KeptForRemoval kept_;      // the temporary
  bool cutAtCommit_ = false;
  bool keptAtCommit_ = false;  // besideOutput(): the temporary is the file
  bool replaces_ = false;      // an output's temporary that takes the place of a file
  bool unnamed_ = false;       // made without a name, linked in by commit()
  bool device_ = false;        // a device or pipe, written directly
};

// An output that a program writes itself under its final name (an encoder
// given the name on its command line). The file that stood under the name
// is moved aside to a hidden name beside it when the object is made; until
// accept(), what the program writes counts as incomplete, and an early end
// of the run removes it and moves the earlier file back.
class ProgramOutput {
 public:
  explicit ProgramOutput(const std::string& path);
  // Not accepted: the earlier file is put back at once.
  ~ProgramOutput();
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // The program's output is complete: it stays, and the earlier file goes
  // once the new one is flushed to disk (a failed flush shows at the end of
  // the run, in the flush before status 0).
  void accept();

 private:
  std::string path_;
  std::string aside_;        // where the earlier file is; empty when none stood there
  KeptForRemoval earlier_;   // put back should the run end early
  KeptForRemoval written_;   // what the program writes, removed should the run end early
  bool accepted_ = false;
};
