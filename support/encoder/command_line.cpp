// The mode word and the options of the tools whose options are those of the front end.
#include "support/encoder/command_line.h"

#include <cstring>

Encoder parseEncoderCommandLine(int argc, char** argv, UsageText usage) {
  if (argc < 2) endWithUsage(usage, argv[0]);
  const auto is = [&](const char* word) { return std::strcmp(argv[1], word) == 0; };
  Encoder encoder;
  if (is("--vorbis")) {
    encoder.kind = Vorbis;
    encoder.settings = parseVorbisArgs(argc, argv, 2, usage);
    encoder.settings.encoderOutputName = "tempfile.ogg";
  } else if (is("--flac")) {
    encoder.kind = Flac;
    encoder.settings = parseFlacArgs(argc, argv, 2, usage);
    encoder.settings.encoderOutputName = "tempfile.fla";
  } else {
    encoder.settings = parseMp3Args(argc, argv, is("--mp3") ? 2 : 1, usage);
    encoder.settings.encoderOutputName = "tempfile.mp3";
  }
  return encoder;
}
