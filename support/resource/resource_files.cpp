// The output files of the resource extractors.
#include "support/resource/resource_files.h"

#include "support/core/diagnostics.h"
#include "support/core/files.h"
#include "support/resource/resource_io.h"

void refuse_input_as_output(const char* input, const char* output) {
  if (sameFile(input, output)) {
    resource::fail("Error: %s is the input file and would be overwritten!", output);
  }
}

std::string lfl_name(int32_t number) {
  char name[16];
  // Two digits are a minimum: 7 gives "07.LFL", 100 gives "100.LFL". The longest,
  // "-2147483648.LFL", fills the 16 bytes exactly with its terminator.
  std::snprintf(name, sizeof name, "%02i.LFL", static_cast<int>(number));
  return name;
}

void write_index_file(FILE* image, void (*write)(FILE* image, FILE* out)) {
  WrittenFile out = WrittenFile::output("00.LFL", &kIndexFileFailure);
  resource::log_line("Creating 00.LFL...");
  write(image, out.stream());
  out.commit();
}

void finish_extraction(int missing) {
  // Does not return, so status 0 is reached only when nothing is missing; `missing` fills the %d
  // of kIncomplete.
  if (missing > 0) endRun(kIncomplete, missing);
  exitProgram(0);
}
