// The encoder settings record and the three option parsers.
#include <cstdlib>
#include <cstring>

#include "support/core/command_options.h"
#include "support/encoder/encoder.h"
#include "support/jobs/job_options.h"

EncoderSettings encoderSettings = {
    kDefaultMp3MinBitrate,
    kDefaultMp3MaxBitrate,
    0,               // mp3Abr
    kDefaultMp3AlgorithmQuality,
    kDefaultMp3VbrQuality,
    0,               // mp3Silent
    -1,              // vorbisNominalBitrate
    -1,              // vorbisMinBitrate
    -1,              // vorbisMaxBitrate
    kDefaultVorbisQuality,
    0,               // vorbisSilent
    0,               // rawLittleEndian
    0,               // rawStereo
    8,               // rawBits
    "tempfile.mp3",  // encoderOutputName
    nullptr,         // flacArgs
    0,               // flacArgCount
    1,               // jobs
    0,               // verify
};

namespace {

// The C library's decimal conversion to int, as atoi does it, but without
// atoi's undefined behaviour for numbers that do not fit.
int toNumber(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// The value of the option at argv[i]; an option standing last has none.
const char* optionValue(int argc, char** argv, int i) {
  if (i + 1 >= argc) {
    printUsage(argv[0]);
  }
  return argv[i + 1];
}

// Bitrates become multiples of 8 (the three low bits cleared) and are limited
// to 8..160, compared as unsigned numbers: a negative rate ends as 160.
uint32_t mp3Bitrate(const char* text) {
  uint32_t v = static_cast<uint32_t>(toNumber(text)) & ~7u;
  if (v > 160) v = 160;
  if (v <= 7) v = 8;
  return v;
}

// Qualities are limited to 9, compared as unsigned numbers: -1 ends as 9.
uint32_t mp3Quality(const char* text) {
  const uint32_t v = static_cast<uint32_t>(toNumber(text));
  return v > 9 ? 9 : v;
}

bool is(const char* arg, const char* word) { return std::strcmp(arg, word) == 0; }

// The count of "--jobs" at argv[i]: digits only, 0 for the number of
// processors; anything else is bad usage.
int32_t jobCount(int argc, char** argv, int i) {
  int jobs = 1;
  if (!parseJobCount(optionValue(argc, argv, i), jobs)) {
    printUsage(argv[0]);
  }
  return jobs;
}

// After the options exactly one argument, the input, must remain.
int inputIndex(int argc, char** argv, int i) {
  if (i != argc - 1) {
    printUsage(argv[0]);
  }
  return argc - 1;
}

}  // namespace

namespace {

// The options of MP3 and Vorbis mode, from argv[first] up to the input:
// `own` reads an option of the mode (and its value, moving i past it) and
// says whether it knew the word; "--jobs" and "--verify" count in both
// modes, "--" ends the options (the input follows), and any other word
// starting with '-' ("--help" included) is bad usage, an unknown one named.
template <class ModeOption>
int parseModeArgs(int argc, char** argv, int first, ModeOption own) {
  int i = first;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (own(arg, i)) {
      continue;
    }
    if (is(arg, "--jobs")) {
      encoderSettings.jobs = jobCount(argc, argv, i++);
    } else if (is(arg, "--verify")) {
      encoderSettings.verify = 1;
    } else if (is(arg, "--")) {
      ++i;
      break;
    } else if (arg[0] == '-') {
      reportUnknownOption(arg);
      printUsage(argv[0]);
    } else {
      break;
    }
  }
  return inputIndex(argc, argv, i);
}

}  // namespace

int parseMp3Args(int argc, char** argv, int first) {
  EncoderSettings& s = encoderSettings;
  return parseModeArgs(argc, argv, first, [&](const char* arg, int& i) {
    if (is(arg, "--vbr")) {
      s.mp3Abr = 0;
    } else if (is(arg, "--abr")) {
      s.mp3Abr = 1;
    } else if (is(arg, "-b")) {
      s.mp3MinBitrate = mp3Bitrate(optionValue(argc, argv, i++));
    } else if (is(arg, "-B")) {
      s.mp3MaxBitrate = mp3Bitrate(optionValue(argc, argv, i++));
    } else if (is(arg, "-V")) {
      s.mp3VbrQuality = mp3Quality(optionValue(argc, argv, i++));
    } else if (is(arg, "-q")) {
      s.mp3AlgorithmQuality = mp3Quality(optionValue(argc, argv, i++));
    } else if (is(arg, "--silent")) {
      s.mp3Silent = 1;
    } else {
      return false;
    }
    return true;
  });
}

int parseVorbisArgs(int argc, char** argv, int first) {
  EncoderSettings& s = encoderSettings;
  return parseModeArgs(argc, argv, first, [&](const char* arg, int& i) {
    if (is(arg, "-b")) {
      s.vorbisNominalBitrate = toNumber(optionValue(argc, argv, i++));
    } else if (is(arg, "-m")) {
      s.vorbisMinBitrate = toNumber(optionValue(argc, argv, i++));
    } else if (is(arg, "-M")) {
      s.vorbisMaxBitrate = toNumber(optionValue(argc, argv, i++));
    } else if (is(arg, "-q")) {
      s.vorbisQuality = toNumber(optionValue(argc, argv, i++));
    } else if (is(arg, "--silent")) {
      s.vorbisSilent = 1;
    } else {
      return false;
    }
    return true;
  });
}

// Nothing is interpreted in FLAC mode but "--jobs" and "--verify" directly
// after the mode word, each once and in either order, and a "--" directly
// before the input, which ends the options: everything else between the
// mode word and the input passes to flac unchanged.
int parseFlacArgs(int argc, char** argv, int first) {
  bool jobs = false;
  bool verify = false;
  for (; first < argc; ++first) {
    if (!jobs && is(argv[first], "--jobs")) {
      encoderSettings.jobs = jobCount(argc, argv, first++);
      jobs = true;
    } else if (!verify && is(argv[first], "--verify")) {
      encoderSettings.verify = 1;
      verify = true;
    } else {
      break;
    }
  }
  if (first >= argc) {
    printUsage(argv[0]);
  }
  encoderSettings.flacArgs = argv + first;
  encoderSettings.flacArgCount = argc - first - 1;
  if (encoderSettings.flacArgCount > 0 && is(argv[argc - 2], "--")) --encoderSettings.flacArgCount;
  return encoderSettings.flacArgCount;
}

void setRawFormat(int littleEndian, int stereo, int bits) {
  encoderSettings.rawLittleEndian = littleEndian;
  encoderSettings.rawStereo = stereo;
  encoderSettings.rawBits = static_cast<uint8_t>(bits);
}
