// The usage text of advdata.
#include "usage.h"

#include <cstdio>

namespace {

// Written with fputs and not as a printf format, so a percent sign added here would print as it
// stands.
const char* const kUsage =
    "Usage: advdata scan [--json] [PATH...]\n"
    "       advdata convert [--mp3 | --vorbis | --flac] [--jobs N] [--verify] [--dry-run] [--log FILE] [PATH...]\n"
    "\n"
    "Recognises the game data files in the files and folders given (folders\n"
    "recursively; the current folder by default) and shows, or runs, the tool\n"
    "of this suite that converts each.\n"
    "\n"
    "scan      lists every recognised file: its kind, the tool and the command\n"
    "  --json  as a JSON array on standard output\n"
    "convert   runs the command of every recognised file, one at a time, and\n"
    "          prints a summary table\n"
    "  --mp3, --vorbis, --flac  the codec of the sound tools (MP3 by default)\n"
    "  --jobs N    encoders (and reelpack's frame jobs) at once, handed to each tool\n"
    "  --verify    handed to each sound tool: every encoded sound is checked\n"
    "  --dry-run   prints the commands and runs nothing\n"
    "  --log FILE  the tools' own output goes to FILE instead of the console\n";

}  // namespace

// The name the program was invoked by is accepted but ignored: the text always says advdata.
void printUsageText(const char*) { std::fputs(kUsage, stdout); }

int badUsage() {
  // Pushes out buffered standard output first, so that the two streams keep their order when they
  // share a terminal or file.
  std::fflush(stdout);
  std::fputs(kUsage, stderr);
  return 2;
}
