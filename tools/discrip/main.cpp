// discrip: cuts the resources of the Loom USA CD track image (track 2) into
// the room files "%02i.LFL", the index "00.LFL" and the character-set files
// "97.LFL" to "99.LFL" in the current directory.
#include <cstdio>
#include <string>

#include "extract.h"
#include "lfl.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"
#include "support/resource/crc32.h"
#include "support/resource/resource_files.h"
#include "support/resource/resource_io.h"
#include "tables.h"
#include "track.h"

namespace {

const char* const kCharsetFiles[] = {"97.LFL", "98.LFL", "99.LFL"};

// The CRC-32 of all the image's bytes, copied into `checked` when given.
uint32_t imageCrc(const InputFile& file, std::string* checked) {
  Crc32 crc;
  if (std::fseek(file.stream(), 0, SEEK_SET) != 0 || !add_stream_bytes(crc, file.stream(), file.size(), checked)) {
    endRun(kImageCut);
  }
  return crc.value();
}

// The whole image, from its first byte to its end, must have the CRC-32 of
// the one supported track. A file that has not is refused before anything
// of it is held; the track's bytes are then read into memory and checked
// again, so that the resources are cut from bytes that were checked.
// Returns a stream over that copy.
FILE* verifiedImage(const InputFile& file, std::string& checked) {
  if (imageCrc(file, nullptr) != kImageCrc) resource::fail("ISO contents not recognized!");
  reserve_checked_copy(checked, file.size(), file.path().c_str());
  if (imageCrc(file, &checked) != kImageCrc) resource::fail("ISO contents not recognized!");
  FILE* image = open_checked_copy(checked, file.path().c_str());
  version_index = 0;
  resource::log_line("ISO contents verified as Loom USA (track 2)");
  return image;
}

void writeCharsetFiles(FILE* image) {
  for (const char* name : kCharsetFiles) {
    WrittenFile out = WrittenFile::output(name, &kCharsetFileFailure);
    resource::log_line("Creating %s...", name);
    extract_resource(image, out.stream(), &charset);
    out.commit();
  }
}

void printUsageText(const char* name) {
  std::printf("Syntax: %s <code_##.ISO>\n", name);
  printOptionLines(stdout, nullptr, "\t", 11, {kHelpOption, kVersionOption});
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "discrip", printUsageText);
  // discrip writes bytes as they are, and goes on after a failed check.
  use_resource_io_form(ResourceIoForm::Plain);
  const int first = skipEndOfOptions(argc, argv, 1);
  if (argc <= first) {
    endWithUsage(printUsageText, argc > 0 ? argv[0] : "discrip", 1);
  }
  hintOnFailure(argv[first], {"cd-track"});
  const InputFile file(argv[first], &kImageFailure);
  std::string checked;
  FILE* image = verifiedImage(file, checked);
  refuse_input_as_lfl(argv[first], lflFiles);
  for (const char* name : kCharsetFiles) refuse_input_as_output(argv[first], name);

  SpaceNeed need;
  add_room_files(need, lflFiles);
  for (const char* name : kCharsetFiles) need.output(name, res_length(charset));
  need.check();
  clearLflIndex();
  write_room_files(image, lflFiles, writeLflFile);
  write_index_file(image, writeIndexFile);
  writeCharsetFiles(image);
  resource::log_line("All done!");

  finish_extraction(missingResources());
}
