// The encoder of each mode word and its command line.
#include "command.h"

#include <cstring>

#include "datafile.h"
#include "support/core/command_options.h"
#include "support/jobs/job_options.h"
#include "usage.h"

namespace {

// Every encoder reads raw 8-bit unsigned mono samples at 11025 Hz from the
// sample file; lame must be told they are unsigned, or it reads them as signed.
// lame takes the rate in kHz ("-s 11" would be 11000 Hz), and reads the
// samples on standard input: a file named to it is taken for what its
// content looks like, despite "-r".
const EncoderMode kModes[] = {
    {"--mp3", 1, "tempfile.mp3",
     {"lame", "-r", "-h", "-s", "11.025", "--bitwidth", "8", "--unsigned", "-m", "m"},
     {kStandardInput, "tempfile.mp3"}, Codec::Mp3, 11025},
    {"--ogg", 2, "tempfile.ogg",
     {"oggenc", "-r", "-B", "8", "-C", "1", "-R", "11025", kSampleFile, "-o", "tempfile.ogg"},
     {}, Codec::Vorbis, 11025},
    {"--flac", 3, "tempfile.fla",
     {"flac", "--force-raw-format", "--endian=little", "--sign=unsigned", "--bps=8", "--channels=1",
      "--sample-rate=11025", "--no-padding", "--lax", "--no-seektable", "--no-ogg"},
     {"-o", "tempfile.fla", kSampleFile}, Codec::Flac, 11025},
};

}  // namespace

const EncoderMode* findMode(const char* word) {
  for (const EncoderMode& mode : kModes) {
    if (std::strcmp(mode.word, word) == 0) return &mode;
  }
  return nullptr;
}

// Each argument of the head and each extra argument is followed by one
// blank; the tail's are separated by one, with none after the last. So the
// oggenc text, whose tail is empty, ends in a blank and the others do not.
EncoderCommand composeCommand(const EncoderMode& mode, const std::vector<std::string>& extras,
                              const std::string& sampleFile, const std::string& outputFile) {
  CommandBuilder command;
  const auto fixed = [&](const char* arg) {
    if (std::strcmp(arg, kSampleFile) == 0) return sampleFile;
    if (std::strcmp(arg, kStandardInput) == 0) command.standardInput(sampleFile);
    if (std::strcmp(arg, mode.outputName) == 0) return outputFile;
    return std::string(arg);
  };
  for (const char* arg : mode.head) command.arg(fixed(arg));
  for (const std::string& arg : extras) command.arg(arg);
  for (const char* arg : mode.tail) command.last(fixed(arg));
  return command.take();
}

CommandLine readCommandLine(int argc, char** argv) {
  CommandLine line{argc >= 2 ? findMode(argv[1]) : nullptr, 1, false, {}, ""};
  if (argc >= 2 && !line.mode && argv[1][0] == '-') reportUnknownOption(argv[1]);
  if (!line.mode || argc < 3) {
    endWithUsage(printUsageText, argv[0]);
  }
  bool jobs = false;
  int firstExtra = 2;
  // Neither counts as the data file, which must still follow.
  for (;; ++firstExtra) {
    const char* arg = argv[firstExtra];
    if (!jobs && std::strcmp(arg, "--jobs") == 0) {
      if (firstExtra + 2 >= argc || !parseJobCount(argv[firstExtra + 1], line.jobs)) {
        endWithUsage(printUsageText, argv[0]);
      }
      jobs = true;
      ++firstExtra;
    } else if (!line.verify && std::strcmp(arg, "--verify") == 0 && firstExtra + 1 < argc) {
      line.verify = true;
    } else {
      break;
    }
  }
  // A "--" directly before the data file ends the options; it is no extra argument.
  const int lastExtra = argc - 2 >= firstExtra && std::strcmp(argv[argc - 2], "--") == 0 ? argc - 2 : argc - 1;
  line.extras.assign(argv + firstExtra, argv + lastExtra);
  line.dataPath = argv[argc - 1];
  return line;
}
