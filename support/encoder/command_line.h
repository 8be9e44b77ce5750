// The command line of the tools whose options are those of the front end:
// an optional mode word, then the options of its kind, then the input.
#pragma once

#include "support/encoder/encoder.h"

// Chooses the kind by the mode word "--mp3", "--vorbis" or "--flac", which
// counts in the first position only (MP3 without one), sets
// encoderOutputName to "tempfile.mp3", "tempfile.ogg" or "tempfile.fla", and
// parses the options of that kind. Ends through printUsage on bad usage,
// also when there is no argument at all.
EncoderKind parseEncoderCommandLine(int argc, char** argv);
