// The output files of the resource extractors.
#include "support/resource_files.h"

#include "support/diagnostics.h"
#include "support/files.h"
#include "support/resource_io.h"

// Opens, fills and closes the extractors' output files, where an explicit close() is what turns a
// failed write into a failed run, while the destructor merely releases a stream left open.
OutputFile::OutputFile(const char* name, const char* failFormat) : name_(name), stream_(std::fopen(name, "wb")) {
  if (!stream_) {
    fail(failFormat, name);  // the format may leave the name out
  }
}

OutputFile::~OutputFile() {
  if (stream_) std::fclose(stream_);
}

void OutputFile::close() {
  FILE* stream = stream_;
  // Cleared before closing, so the destructor cannot close the same stream again.
  stream_ = nullptr;
  if (!closeWritten(stream)) {
    fail("Error: unable to write %s!", name_.c_str());
  }
}

void refuse_input_as_output(const char* input, const char* output) {
  if (sameFile(input, output)) {
    fail("Error: %s is the input file and would be overwritten!", output);
  }
}

std::string lfl_name(int32_t number) {
  char name[16];
  // Pads to two digits: 7 gives 07.LFL and 123 gives 123.LFL. The longest number, -2147483648,
  // exactly fills the 16 bytes with its terminator.
  std::snprintf(name, sizeof name, "%02i.LFL", static_cast<int>(number));
  return name;
}

void write_index_file(FILE* image, void (*write)(FILE* image, FILE* out)) {
  OutputFile out("00.LFL", "Error: unable to create index file!");
  log_line("Creating 00.LFL...");
  write(image, out.stream());
  out.close();
}

void finish_extraction(int missing) {
  if (missing > 0) {
    printToStderr("warning: %d resources of this release are missing from the built-in table; the output is "
                  "incomplete\n",
                  missing);
    exitProgram(1);
  }
  exitProgram(0);
}
