// The three option parsers, each giving the settings of a command line.
#include <cstdlib>
#include <cstring>

#include "support/core/command_options.h"
#include "support/encoder/encoder.h"
#include "support/jobs/job_options.h"

namespace {

// The C library's decimal conversion to int, as atoi does it, but without
// atoi's undefined behaviour for numbers that do not fit.
int toNumber(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// The arguments being read, and the usage text that bad usage ends with.
struct Arguments {
  int argc;
  char** argv;
  UsageText usage;

  [[noreturn]] void badUsage() const { endWithUsage(usage, argv[0]); }
  // The value of the option at argv[i]; an option standing last has none.
  const char* optionValue(int i) const {
    if (i + 1 >= argc) badUsage();
    return argv[i + 1];
  }
};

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
int32_t jobCount(const Arguments& a, int i) {
  int jobs = 1;
  if (!parseJobCount(a.optionValue(i), jobs)) a.badUsage();
  return jobs;
}

}  // namespace

namespace {

// The options of MP3 and Vorbis mode, from argv[first] up to the input:
// `own` reads an option of the mode (and its value, moving i past it) and
// says whether it knew the word; "--jobs" and "--verify" count in both
// modes, "--" ends the options (the input follows), and any other word
// starting with '-' ("--help" included) is bad usage, an unknown one named.
// After the options exactly one argument, the input, must remain.
template <class ModeOption>
EncoderSettings parseModeArgs(const Arguments& a, int first, ModeOption own) {
  EncoderSettings s;
  int i = first;
  for (; i < a.argc; ++i) {
    const char* arg = a.argv[i];
    if (own(s, arg, i)) {
      continue;
    }
    if (is(arg, "--jobs")) {
      s.jobs = jobCount(a, i++);
    } else if (is(arg, "--verify")) {
      s.verify = 1;
    } else if (is(arg, "--")) {
      ++i;
      break;
    } else if (arg[0] == '-') {
      reportUnknownOption(arg);
      a.badUsage();
    } else {
      break;
    }
  }
  if (i != a.argc - 1) a.badUsage();
  return s;
}

}  // namespace

EncoderSettings parseMp3Args(int argc, char** argv, int first, UsageText usage) {
  const Arguments a{argc, argv, usage};
  return parseModeArgs(a, first, [&a](EncoderSettings& s, const char* arg, int& i) {
    if (is(arg, "--vbr")) {
      s.mp3Abr = 0;
    } else if (is(arg, "--abr")) {
      s.mp3Abr = 1;
    } else if (is(arg, "-b")) {
      s.mp3MinBitrate = mp3Bitrate(a.optionValue(i++));
    } else if (is(arg, "-B")) {
      s.mp3MaxBitrate = mp3Bitrate(a.optionValue(i++));
    } else if (is(arg, "-V")) {
      s.mp3VbrQuality = mp3Quality(a.optionValue(i++));
    } else if (is(arg, "-q")) {
      s.mp3AlgorithmQuality = mp3Quality(a.optionValue(i++));
    } else if (is(arg, "--silent")) {
      s.mp3Silent = 1;
    } else {
      return false;
    }
    return true;
  });
}

EncoderSettings parseVorbisArgs(int argc, char** argv, int first, UsageText usage) {
  const Arguments a{argc, argv, usage};
  return parseModeArgs(a, first, [&a](EncoderSettings& s, const char* arg, int& i) {
    if (is(arg, "-b")) {
      s.vorbisNominalBitrate = toNumber(a.optionValue(i++));
    } else if (is(arg, "-m")) {
      s.vorbisMinBitrate = toNumber(a.optionValue(i++));
    } else if (is(arg, "-M")) {
      s.vorbisMaxBitrate = toNumber(a.optionValue(i++));
    } else if (is(arg, "-q")) {
      s.vorbisQuality = toNumber(a.optionValue(i++));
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
EncoderSettings parseFlacArgs(int argc, char** argv, int first, UsageText usage) {
  const Arguments a{argc, argv, usage};
  EncoderSettings s;
  bool jobs = false;
  bool verify = false;
  for (; first < argc; ++first) {
    if (!jobs && is(argv[first], "--jobs")) {
      s.jobs = jobCount(a, first++);
      jobs = true;
    } else if (!verify && is(argv[first], "--verify")) {
      s.verify = 1;
      verify = true;
    } else {
      break;
    }
  }
  if (first >= argc) a.badUsage();
  s.flacArgs = argv + first;
  s.flacArgCount = argc - first - 1;
  if (s.flacArgCount > 0 && is(argv[argc - 2], "--")) --s.flacArgCount;
  return s;
}

void setRawFormat(EncoderSettings& settings, int littleEndian, int stereo, int bits) {
  settings.rawLittleEndian = littleEndian;
  settings.rawStereo = stereo;
  settings.rawBits = static_cast<uint8_t>(bits);
}
