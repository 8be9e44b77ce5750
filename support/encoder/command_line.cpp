// The mode word and the options of the tools whose options are those of the front end.
#include "support/encoder/command_line.h"

#include <cstring>

EncoderKind parseEncoderCommandLine(int argc, char** argv) {
  if (argc < 2) {
    printUsage(argv[0]);
  }
  const auto is = [&](const char* word) { return std::strcmp(argv[1], word) == 0; };
  if (is("--vorbis")) {
    encoderSettings.encoderOutputName = "tempfile.ogg";
    parseVorbisArgs(argc, argv, 2);
    return Vorbis;
  }
  if (is("--flac")) {
    encoderSettings.encoderOutputName = "tempfile.fla";
    parseFlacArgs(argc, argv, 2);
    return Flac;
  }
  encoderSettings.encoderOutputName = "tempfile.mp3";
  parseMp3Args(argc, argv, is("--mp3") ? 2 : 1);
  return Mp3;
}
