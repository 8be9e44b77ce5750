// The argument vector of each tool for a conversion, with the options of
// advdata convert placed where that tool takes them.
#pragma once

#include <string>
#include <vector>

#include "recognise/recogniser.h"

enum class Codec { Default, Mp3, Vorbis, Flac };

struct ConvertOptions {
  Codec codec = Codec::Default;
  std::string jobs;  // the count of --jobs, empty without it
  bool verify = false;
};

// The argument vector for the claim, or empty when the tool cannot do what
// the options ask (`why` says what).
std::vector<std::string> convertArgv(const Claim& claim, const ConvertOptions& options, std::string& why);
