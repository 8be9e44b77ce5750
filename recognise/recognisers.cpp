// The table of recognisers, and the command lines of their claims.
#include "recognise/recogniser.h"

#include "support/core/platform.h"

// Each is defined beside the tool that reads its kind (tools/<tool>/recognise.cpp).
extern const Recogniser kSpeechClusterRecogniser;
extern const Recogniser kTwoCdGameRecogniser;
extern const Recogniser kVoiceBankRecogniser;
extern const Recogniser kVoiceBankSetRecogniser;
extern const Recogniser kResourceFileRecogniser;
extern const Recogniser kDataFileRecogniser;
extern const Recogniser kAnimationRecogniser;
extern const Recogniser kIndexedAnimationRecogniser;
extern const Recogniser kArchiveRecogniser;
extern const Recogniser kMacDataRecogniser;
extern const Recogniser kCrunchedRecogniser;
extern const Recogniser kCdTrackRecogniser;
extern const Recogniser kNesRomRecogniser;
extern const Recogniser kDigestListRecogniser;

const std::vector<const Recogniser*>& recognisers() {
  // Built on the first call and kept for the run. It holds addresses only, so the recognisers
  // defined in other source files need not be initialised before it. The order matters to
  // printInputHint, which uses the first claim.
  static const std::vector<const Recogniser*> all = {
      &kSpeechClusterRecogniser, &kTwoCdGameRecogniser, &kVoiceBankRecogniser, &kVoiceBankSetRecogniser,
      &kResourceFileRecogniser,  &kDataFileRecogniser,  &kAnimationRecogniser, &kIndexedAnimationRecogniser, &kArchiveRecogniser,
      &kMacDataRecogniser,       &kCrunchedRecogniser,  &kCdTrackRecogniser,   &kNesRomRecogniser,
      &kDigestListRecogniser,
  };
  return all;
}

std::vector<Claim> claimsOn(const Probe& file) {
  std::vector<Claim> claims;
  if (!file.ok()) return claims;
  for (const Recogniser* recogniser : recognisers()) {
    // Each recogniser gets a fresh claim, so whatever a refusing one wrote into it is dropped. The
    // kind is filled in before the call.
    Claim claim;
    claim.kind = &recogniser->kind;
    if (recogniser->recognise(file, claim)) claims.push_back(std::move(claim));
  }
  return claims;
}

// Sets the fields shared by claims on a single file; input, output and companions stay empty for
// the caller to fill.
Claim claimInFolder(const Kind& kind, const Probe& file, std::vector<std::string> args) {
  Claim claim;
  claim.kind = &kind;
  claim.path = file.path();
  claim.folder = file.folder();
  claim.args = std::move(args);
  return claim;
}

std::vector<std::string> defaultArgv(const Claim& claim) {
  std::vector<std::string> argv = {claim.kind->tool};
  // The mode word must come straight after the tool name, ahead of the arguments; a null mode adds
  // nothing.
  if (claim.kind->mode) argv.push_back(claim.kind->mode);
  argv.insert(argv.end(), claim.args.begin(), claim.args.end());
  return argv;
}

std::string commandLine(const Claim& claim, const std::vector<std::string>& argv) {
  using platform::shellWord;
  // A folder of "." needs no change of directory, so the line then starts with the tool itself.
  std::string line = claim.folder == "." ? "" : platform::shellInFolder(claim.folder);
  for (size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) line += ' ';
    line += shellWord(argv[i]);
  }
  // The operators are added outside shellWord, since a quoted "<" would reach the tool as an
  // ordinary argument. With words that need no quoting, argv {"tool", "a"} and output "b" give:
  // tool a > b.
  if (!claim.input.empty()) line += " < " + shellWord(claim.input);
  if (!claim.output.empty()) line += " > " + shellWord(claim.output);
  return line;
}
