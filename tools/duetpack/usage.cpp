// The usage text of duetpack.
#include <cstdio>

#include "support/core/command_options.h"
#include "support/encoder/encoder.h"
#include "usage.h"

// Writes the whole help text to standard output, with `name` as the program name in the first
// line. The defaults of the numeric options are formatted in from the encoder's constants, so a
// changed constant shows here without an edit. Options shared with other tools come last, through
// printOptionLines.
void printUsageText(const char* name) {
  std::printf("\nUsage: %s <params>\n", name);
  std::printf("\nParams:\n");
  std::printf(" --mp3          encode to MP3 format (default)\n");
  std::printf(" --vorbis       encode to Vorbis format\n");
  std::printf(" --speech-only  only encode speech clusters\n");
  std::printf(" --music-only   only encode music files\n");
  std::printf("                (default: encode both)\n");
  std::printf("(The above parameters have to be specified first)\n");
  std::printf("\nMP3 mode params:\n");
  std::printf(" -b <rate>      <rate> is the target bitrate(ABR)/minimal bitrate(VBR)\n");
  std::printf("                (default:%u)\n", kDefaultMp3MinBitrate);
  std::printf(" -B <rate>      <rate> is the maximum VBR/ABR bitrate (default:%u)\n", kDefaultMp3MaxBitrate);
  std::printf(" --vbr          LAME uses the VBR mode (default)\n");
  std::printf(" --abr          LAME uses the ABR mode\n");
  std::printf(" -V <value>     specifies the value (0 - 9) of VBR quality (0=best) (default:%u)\n",
              kDefaultMp3VbrQuality);
  std::printf(" -q <value>     specifies the MPEG algorithm quality (0-9; 0=best) (default:%u)\n",
              kDefaultMp3AlgorithmQuality);
  std::printf(" --silent       the output of LAME is hidden (default:disabled)\n");
  std::printf("\nVorbis mode params:\n");
  // -b and -q are listed once per mode because their meaning depends on it: for -q, 0 is best in
  // MP3 mode but 10 is best here.
  std::printf(" -b <rate>      <rate> is the nominal bitrate (default:unset)\n");
  std::printf(" -m <rate>      <rate> is the minimum bitrate (default:unset)\n");
  std::printf(" -M <rate>      <rate> is the maximum bitrate (default:unset)\n");
  std::printf(" -q <value>     specifies the value (0 - 10) of VBR quality (10=best)\n");
  std::printf("                (default:%i)\n", kDefaultVorbisQuality);
  std::printf(" --silent       the output of oggenc is hidden (default:disabled)\n");
  std::printf("\n --help         this help message\n");
  std::printf("\nIf a parameter is not given the default value is used\n");
  // The 8 and the 160 are plain text, not taken from constants, so they have to be kept in step by
  // hand.
  std::printf("If using VBR mode for MP3 -b and -B must be multiples of 8; the maximum is 160!\n");
  std::printf("\nPlease run this tool from your BS1 main directory.\n");
  std::printf("(The one with the subdirectories \"MUSIC\" and \"SPEECH\")\n");
  // The 15 matches the column used above: "--speech-only" takes 13 characters and two spaces
  // follow. --help is left out of the list because it is already printed by hand.
  printOptionLines(stdout, "\nMore params:", " ", 15, {kJobsOption, kVerifyOption, kVersionOption});
}
