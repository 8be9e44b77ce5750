// The output files of the resource extractors: fixed names in the current
// directory, each written whole under a temporary name and put in place
// when complete (see written_file.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/core/diagnostics.h"
#include "support/core/free_space.h"
#include "support/core/progress.h"
#include "support/core/written_file.h"
#include "support/resource/resource_io.h"
#include "support/resource/resource_tables.h"

// The image that does not open; a room file, the index and a character-set
// file that cannot be created; any of them that cannot be written.
constexpr FailureForm kImageFailure = {"Error: unable to open file %s for input!\n", nullptr, Stream::Err, 1};
constexpr FailureForm kRoomFileFailure = {"Error: unable to create %s!\n", "Error: unable to write %s!\n", Stream::Err, 1};
constexpr FailureForm kIndexFileFailure = {"Error: unable to create index file!\n", "Error: unable to write %s!\n", Stream::Err, 1};
// A run whose built-in table lacks resources of the detected input.
constexpr Ending kIncomplete = {
    "warning: %d resources of this release are missing from the built-in table; the output is incomplete\n",
    Stream::Err, 1};
// An image that ends inside a resource, after the reader has said so.
constexpr Ending kImageCut = {"", Stream::Err, 1};
constexpr FailureForm kCharsetFileFailure = {"Error: unable to create charset file!\n",
                                             "Error: unable to write %s!\n", Stream::Err, 1};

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
// "Error: unable to create %s!"), announced, filled by writeList, put in place.
template <typename Record>
void write_room_files(FILE* image, const BasicLflFile<Record>* files,
                      void (*writeList)(FILE* image, FILE* out, const BasicLflFile<Record>& file)) {
  uint64_t count = 0;
  while (files[count].number != -1) ++count;
  Progress progress("room files", count);
  for (const BasicLflFile<Record>* file = files; file->number != -1; ++file) {
    const std::string name = lfl_name(file->number);
    WrittenFile out = WrittenFile::output(name, &kRoomFileFailure);
    resource::log_line("Creating %s...", name.c_str());
    writeList(image, out.stream(), *file);
    out.commit();
    progress.advance();
  }
}

// Adds the room files of the table to `need`, each at the sum of the
// lengths that the table gives its resources for the detected version.
template <typename Record>
void add_room_files(SpaceNeed& need, const BasicLflFile<Record>* files) {
  for (const BasicLflFile<Record>* file = files; file->number != -1; ++file) {
    uint64_t bytes = 0;
    for (const Record* const* entry = file->list; *entry; ++entry) bytes += res_length(**entry);
    need.output(lfl_name(file->number), bytes);
  }
}

// Writes "00.LFL" (or "Error: unable to create index file!") through write.
void write_index_file(FILE* image, void (*write)(FILE* image, FILE* out));

// Ends a run whose files are all written: status 0, or, when the built-in
// table lacks `missing` resources of the detected input, a warning on
// standard error and status 1.
[[noreturn]] void finish_extraction(int missing);
