// Where each tool takes the mode word, --jobs and --verify.
#include "commands.h"

#include <cstring>

namespace {

bool is(const Claim& claim, const char* tool) { return std::strcmp(claim.kind->tool, tool) == 0; }

// The mode words of the tools that share the encoder options, and of tblpack.
const char* sharedModeWord(Codec codec) {
  switch (codec) {
    case Codec::Mp3: return "--mp3";
    case Codec::Vorbis: return "--vorbis";
    case Codec::Flac: return "--flac";
    case Codec::Default: break;
  }
  return nullptr;
}
const char* tblpackModeWord(Codec codec) {
  return codec == Codec::Vorbis ? "--ogg" : codec == Codec::Flac ? "--flac" : "--mp3";
}

}  // namespace

std::vector<std::string> convertArgv(const Claim& claim, const ConvertOptions& options, std::string& why) {
  std::vector<std::string> argv = {claim.kind->tool};
  const bool soundTool = is(claim, "clupack") || is(claim, "voicebankpack") || is(claim, "respack") ||
                         is(claim, "duetpack") || is(claim, "tblpack");
  if (is(claim, "duetpack") && options.codec == Codec::Flac) {
    why = "no FLAC mode";
    return {};
  }
  // The mode word comes first; --jobs and --verify right after it, where
  // every sound tool takes them (and reelpack takes --jobs).
  if (is(claim, "tblpack")) {
    argv.push_back(tblpackModeWord(options.codec));
  } else if (soundTool && sharedModeWord(options.codec)) {
    argv.push_back(sharedModeWord(options.codec));
  }
  if ((soundTool || is(claim, "reelpack")) && !options.jobs.empty()) {
    argv.push_back("--jobs");
    argv.push_back(options.jobs);
  }
  if (soundTool && options.verify) argv.push_back("--verify");
  argv.insert(argv.end(), claim.args.begin(), claim.args.end());
  return argv;
}
