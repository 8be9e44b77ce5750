// discrip: cuts the resources of the Loom USA CD track image (track 2) into
// the room files "%02i.LFL", the index "00.LFL" and the character-set files
// "97.LFL" to "99.LFL" in the current directory.
#include <sys/types.h>

#include <cstdio>

#include "extract.h"
#include "lfl.h"
#include "support/command_options.h"
#include "support/crc32.h"
#include "support/diagnostics.h"
#include "support/resource_files.h"
#include "support/resource_io.h"
#include "tables.h"

namespace {

constexpr uint32_t kImageCrc = 0x29EED3C5;
const char* const kCharsetFiles[] = {"97.LFL", "98.LFL", "99.LFL"};

// The whole image, from its first byte to its end, must have the CRC-32 of
// the one supported track.
void verifyImage(FILE* image) {
  uint64_t size = 0;
  if (fseeko(image, 0, SEEK_END) == 0) {
    const off_t end = ftello(image);
    size = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  std::rewind(image);
  Crc32 crc;
  if (!add_stream_bytes(crc, image, size)) exitProgram(1);
  if (crc.value() != kImageCrc) fail("ISO contents not recognized!");
  version_index = 0;
  log_line("ISO contents verified as Loom USA (track 2)");
}

void writeCharsetFiles(FILE* image) {
  for (const char* name : kCharsetFiles) {
    OutputFile out(name, "Error: unable to create charset file!");
    log_line("Creating %s...", name);
    extract_resource(image, out.stream(), &charset);
    out.close();
  }
}

void printUsageText(const char* name) { std::printf("Syntax: %s <code_##.ISO>\n", name); }

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "discrip", printUsageText);
  if (argc < 2) {
    printUsageText(argc > 0 ? argv[0] : "discrip");
    exitProgram(1);
  }
  set_resource_io_form(ResourceIoForm::Plain);
  const InputFile file(std::fopen(argv[1], "rb"));
  if (!file) fail("Error: unable to open file %s for input!", argv[1]);
  FILE* image = file.get();
  verifyImage(image);
  refuse_input_as_lfl(argv[1], lflFiles);
  for (const char* name : kCharsetFiles) refuse_input_as_output(argv[1], name);

  clearLflIndex();
  write_room_files(image, lflFiles, writeLflFile);
  write_index_file(image, writeIndexFile);
  writeCharsetFiles(image);
  log_line("All done!");

  finish_extraction(missingResources());
}
