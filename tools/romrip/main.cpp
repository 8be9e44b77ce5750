// romrip: cuts the resources of an NES Maniac Mansion ROM image (iNES file)
// into the room files "01.LFL" to "54.LFL" and the index "00.LFL" in the
// current directory, every byte stored complemented.
#include <cstdio>
#include <cstring>
#include <string>

#include "lfl.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"
#include "support/resource/crc32.h"
#include "support/resource/resource_files.h"
#include "support/resource/resource_io.h"
#include "releases.h"
#include "tables.h"

namespace {

void printUsageText(const char* name) {
  std::printf("Syntax: %s <infile.NES>\n", name);
  std::printf("\tSupported versions: USA, Europe, Sweden, France\n");
  std::printf("\tJapanese version is NOT supported!\n");
  printOptionLines(stdout, nullptr, "\t", 11, {kHelpOption, kVersionOption});
}

// The iNES header gives the number of 16 KiB PRG banks in byte 4; the PRG
// data follows the header and is what tells the releases apart. Returns the
// copy of the header and the bytes checked, from which the resources are
// cut (they all lie in the PRG data).
FILE* detectRelease(const InputFile& file, std::string& checked) {
  uint8_t header[kHeaderSize];
  for (uint8_t& byte : header) byte = read_byte(file.stream());
  if (std::memcmp(header, "NES\x1A", 4) != 0) resource::fail("Selected file is not a valid NES ROM image!");
  const uint64_t prgSize = header[4] * kPrgBankSize;
  reserve_checked_copy(checked, sizeof header + prgSize, file.path().c_str());
  checked.assign(reinterpret_cast<const char*>(header), sizeof header);
  Crc32 crc;
  add_stream_bytes(crc, file.stream(), prgSize, &checked);
  for (size_t i = 0; i < sizeof kReleases / sizeof kReleases[0]; ++i) {
    if (crc.value() == kReleases[i].crc) {
      FILE* image = open_checked_copy(checked, file.path().c_str());
      version_index = static_cast<int32_t>(i);
      resource::log_line("ROM contents verified as Maniac Mansion (%s)", kReleases[i].name);
      return image;
    }
  }
  if (crc.value() == kJapaneseCrc) resource::fail("Maniac Mansion (Japan) is not supported!");
  resource::fail("ROM contents not recognized! (%08X)", crc.value());
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "romrip", printUsageText);
  // romrip stores every byte complemented, and a failed check ends its run.
  use_resource_io_form(ResourceIoForm::Complemented);
  const int first = skipEndOfOptions(argc, argv, 1);
  if (argc <= first) {
    endWithUsage(printUsageText, argc > 0 ? argv[0] : "romrip", 1);
  }
  hintOnFailure(argv[first], {"nes-rom"});
  const InputFile file(argv[first], &kImageFailure);
  std::string checked;
  FILE* image = detectRelease(file, checked);
  refuse_input_as_lfl(argv[first], lflFiles);

  SpaceNeed need;
  add_room_files(need, lflFiles);
  need.check();
  clearLflIndex();
  write_room_files(image, lflFiles, writeLflFile);
  write_index_file(image, writeIndexFile);
  resource::log_line("All done!");

  finish_extraction(missingResources());
}
