// The usage text of respack: the encoder options, without leading blanks.
#include <cstdio>

#include "support/encoder/encoder.h"
#include "support/encoder/usage_text.h"
#include "usage.h"

namespace {

// A format: the defaults come from the settings.
const char* const kOptions =
    "\nParams:\n"
    "--mp3        encode to MP3 format (default)\n"
    "--vorbis     encode to Vorbis format\n"
    "--flac       encode to Flac format\n"
    "(If one of these is specified, it must be the first parameter.)\n"
    "\nMP3 mode params:\n"
    "-b <rate>    <rate> is the target bitrate(ABR)/minimal bitrate(VBR) (default:%u)\n"
    "-B <rate>    <rate> is the maximum VBR/ABR bitrate (default:%u)\n"
    "--vbr        LAME uses the VBR mode (default)\n"
    "--abr        LAME uses the ABR mode\n"
    "-V <value>   specifies the value (0 - 9) of VBR quality (0=best) (default:%u)\n"
    "-q <value>   specifies the MPEG algorithm quality (0-9; 0=best) (default:%u)\n"
    "--silent     the output of LAME is hidden (default:disabled)\n"
    "\nVorbis mode params:\n"
    "-b <rate>    <rate> is the nominal bitrate (default:unset)\n"
    "-m <rate>    <rate> is the minimum bitrate (default:unset)\n"
    "-M <rate>    <rate> is the maximum bitrate (default:unset)\n"
    "-q <value>   specifies the value (0 - 10) of VBR quality (10=best) (default:%i)\n"
    "--silent     the output of oggenc is hidden (default:disabled)\n"
    "\nFlac mode params:\n"
    "[params]     optional Arguments passed to the Encoder\n"
    "             recommended is: --best -b 1152\n"
    "\n--help     this help message\n"
    "\n\nIf a parameter is not given the default value is used\n"
    "If using VBR mode for MP3 -b and -B must be multiples of 8; the maximum is 160!\n";

}  // namespace

// Handed over as a callback to the option parsing in main, so its signature has to stay what those
// functions expect. The text comes out in three steps: the syntax line with the program's name,
// this tool's own options, then the options shared by the encoder tools.
void printUsageText(const char* name) {
  std::printf("\nUsage: %s <params> [<file> | mac]\n", name);
  // kOptions is itself the format string, so a literal percent sign added to it must be doubled.
  // The arguments fill its conversions strictly in order: four %u for the MP3 options -b, -B, -V
  // and -q, then one %i for the Vorbis -q. Moving an option line that shows a default means moving
  // its argument too, and a changed constant type needs a matching conversion.
  std::printf(kOptions, kDefaultMp3MinBitrate, kDefaultMp3MaxBitrate, kDefaultMp3VbrQuality,
              kDefaultMp3AlgorithmQuality, kDefaultVorbisQuality);
  printEncoderMoreOptions("");
}
