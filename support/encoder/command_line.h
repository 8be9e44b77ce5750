// The command line of the tools whose options are those of the front end:
// an optional mode word, then the options of its kind, then the input.
#pragma once

#include "support/encoder/encoder.h"

// Chooses the kind by the mode word "--mp3", "--vorbis" or "--flac", which
// counts in the first position only (MP3 without one), parses the options
// of that kind, and names the encoder's output "tempfile.mp3",
// "tempfile.ogg" or "tempfile.fla". Bad usage, also no argument at all,
// prints `usage` and ends the run with status 2.
Encoder parseEncoderCommandLine(int argc, char** argv, UsageText usage);
