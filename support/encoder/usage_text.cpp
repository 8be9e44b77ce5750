// The usage text shared by the encoding tools whose options are those of the front end.
#include "support/encoder/usage_text.h"

#include <cstdio>

#include "support/core/command_options.h"
#include "support/encoder/encoder.h"

// Prints the option help of the encoding tools to standard output in two separate calls, so that a
// tool can put lines of its own between them or leave the second part out. The first call writes
// the usage line and the parameters of the MP3, Vorbis and Flac modes, the second the options that
// hold in every mode. Neither keeps any state or ends the process, so exiting after the help is up
// to the caller.
void printEncoderUsageText(const char* name, const char* usageFormat) {
  // The caller's text is itself the printf format: it must hold one %s for the name and no other
  // conversion, and a literal percent sign has to be written as %%.
  std::printf(usageFormat, name);
  std::printf("\nParams:\n");
  std::printf(" --mp3        encode to MP3 format (default)\n");
  std::printf(" --vorbis     encode to Vorbis format\n");
  std::printf(" --flac       encode to Flac format\n");
  std::printf("(If one of these is specified, it must be the first parameter.)\n");
  std::printf("\nMP3 mode params:\n");
  // The defaults are printed from the constants, so the help follows a changed value; a change of
  // a constant's type needs its conversion (%u or %i) changed too.
  std::printf(" -b <rate>    <rate> is the target bitrate(ABR)/minimal bitrate(VBR) (default:%u)\n",
              kDefaultMp3MinBitrate);
  std::printf(" -B <rate>    <rate> is the maximum VBR/ABR bitrate (default:%u)\n", kDefaultMp3MaxBitrate);
  std::printf(" --vbr        LAME uses the VBR mode (default)\n");
  std::printf(" --abr        LAME uses the ABR mode\n");
  std::printf(" -V <value>   specifies the value (0 - 9) of VBR quality (0=best) (default:%u)\n",
              kDefaultMp3VbrQuality);
  std::printf(" -q <value>   specifies the MPEG algorithm quality (0-9; 0=best) (default:%u)\n",
              kDefaultMp3AlgorithmQuality);
  std::printf(" --silent     the output of LAME is hidden (default:disabled)\n");
  std::printf("\nVorbis mode params:\n");
  std::printf(" -b <rate>    <rate> is the nominal bitrate (default:unset)\n");
  std::printf(" -m <rate>    <rate> is the minimum bitrate (default:unset)\n");
  std::printf(" -M <rate>    <rate> is the maximum bitrate (default:unset)\n");
  std::printf(" -q <value>   specifies the value (0 - 10) of VBR quality (10=best) (default:%i)\n",
              kDefaultVorbisQuality);
  std::printf(" --silent     the output of oggenc is hidden (default:disabled)\n");
  std::printf("\nFlac mode params:\n");
  std::printf(" [params]     optional arguments passed directly to the encoder\n");
  std::printf("              recommended is: --best -b 1152\n");
  std::printf("\n --help     this help message\n");
  std::printf("\n\nIf a parameter is not given the default value is used\n");
  std::printf("If using VBR mode for MP3 -b and -B must be multiples of 8; the maximum is 160!\n");
}

void printEncoderMoreOptions(const char* indent) {
  // In the text above, a description starts 13 characters after its option's first dash: "--mp3"
  // takes 5 and 8 blanks follow.
  printOptionLines(stdout, "\nParams of every mode:", indent, 13,
                   {kJobsOption, kVerifyOption, {"", "(in Flac mode both must follow the mode word)"}, kVersionOption});
}
