// The usage text of tblpack.
#include <cstdio>

#include "support/core/command_options.h"
#include "usage.h"

// Prints the command-line help to stdout. The caller's program name fills the usage and example
// lines, the three encoder modes are spelled out here, and the remaining options are passed as
// shared constants to printOptionLines for layout.
void printUsageText(const char* name) {
  std::printf("\nUsage: %s [--mp3/--ogg/--flac <args>] queen.1\n", name);
  std::printf("\nParams:\n");
  std::printf(" --mp3 <args>         encode to MP3 format\n");
  std::printf(" --ogg <args>         encode to Ogg Vorbis Format\n");
  std::printf(" --flac <args>        encode to Flac Format\n");
  std::printf("                      (Optional: <args> are passed on to the encoder)\n");
  std::printf("\nExample: %s --mp3 -q 5 queen.1\n", name);
  printOptionLines(stdout, "\nMore params:", " ", 21,
                   {kJobsOption, kVerifyOption, {"", "(Both go directly after the mode word)"}, kHelpOption,
                    kVersionOption});
}
