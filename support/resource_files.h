// The output files of the resource extractors: fixed names in the current
// directory, created or truncated as raw bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "support/progress.h"
#include "support/resource_io.h"
#include "support/resource_tables.h"

// An output file: created (or the run ends with fail(failFormat, name)),
// written through stream(), and closed by close(), which ends the run when a
// write or the close failed. A file still open when the run ends early is
// closed as the object goes.
class OutputFile {
 public:
  OutputFile(const char* name, const char* failFormat);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  FILE* stream() const { return stream_; }
  void close();

 private:
  std::string name_;
  FILE* stream_ = nullptr;
};

// The input image, closed as the object goes.
struct InputCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
using InputFile = std::unique_ptr<FILE, InputCloser>;

// Ends the run before anything is written when an output name is the input.
void refuse_input_as_output(const char* input, const char* output);

// The name of a room file: "%02i.LFL".
std::string lfl_name(int32_t number);

// Refuses an input that is one of the room files or "00.LFL".
template <typename Record>
void refuse_input_as_lfl(const char* input, const BasicLflFile<Record>* files) {
  for (const BasicLflFile<Record>* file = files; file->number != -1; ++file) {
    refuse_input_as_output(input, lfl_name(file->number).c_str());
  }
  refuse_input_as_output(input, "00.LFL");
}

// Writes one room file per entry of the table, in table order: created (or
// "Error: unable to create %s!"), announced, filled by writeList, closed.
template <typename Record>
void write_room_files(FILE* image, const BasicLflFile<Record>* files,
                      void (*writeList)(FILE* image, FILE* out, const BasicLflFile<Record>& file)) {
  uint64_t count = 0;
  while (files[count].number != -1) ++count;
  Progress progress("room files", count);
  for (const BasicLflFile<Record>* file = files; file->number != -1; ++file) {
    const std::string name = lfl_name(file->number);
    OutputFile out(name.c_str(), "Error: unable to create %s!");
    log_line("Creating %s...", name.c_str());
    writeList(image, out.stream(), *file);
    out.close();
    progress.advance();
  }
}

// Writes "00.LFL" (or "Error: unable to create index file!") through write.
void write_index_file(FILE* image, void (*write)(FILE* image, FILE* out));

// Ends a run whose files are all written: status 0, or, when the built-in
// table lacks `missing` resources of the detected input, a warning on
// standard error and status 1.
[[noreturn]] void finish_extraction(int missing);
