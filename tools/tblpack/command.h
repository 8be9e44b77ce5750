// The encoder of each mode word and its command line, composed once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/encoder/command_builder.h"
#include "support/sound/sound_decoder.h"

struct EncoderMode {
  const char* word;                // "--mp3", "--ogg" or "--flac"
  uint8_t compression;             // written into the output header: 1, 2 or 3
  const char* outputName;          // the encoder's output file
  std::vector<const char*> head;   // the encoder's arguments before the extra ones
  std::vector<const char*> tail;   // and after them
  Codec codec;                     // how its output decodes
  int sampleRate;                  // the rate in Hz that the command gives the samples
};

// The mode of a mode word, or null.
const EncoderMode* findMode(const char* word);

// Stands in a mode's arguments for the sample file read on standard input.
constexpr char kStandardInput[] = "-";

// The encoder's fixed arguments with the user's extra arguments in their
// place: before the file names for lame and flac, after them for oggenc.
// `sampleFile` and `outputFile` stand for the fixed sample and output names.
EncoderCommand composeCommand(const EncoderMode& mode, const std::vector<std::string>& extras,
                              const std::string& sampleFile, const std::string& outputFile);

// The command line: a mode word, optionally "--jobs" and its count and
// "--verify" directly after it (each once, in either order), the extra
// encoder arguments, optionally "--" to end the options, and the data file.
struct CommandLine {
  const EncoderMode* mode;
  int jobs;
  bool verify;
  std::vector<std::string> extras;
  std::string dataPath;
};

// Ends the run with the usage text when there is no mode word (an unknown
// option in its place named first), no data file, or a "--jobs" count that
// is no count.
CommandLine readCommandLine(int argc, char** argv);
