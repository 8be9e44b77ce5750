// The hint line of a tool given a file of another kind.
#include "recognise/hint.h"

#include <algorithm>

#include "recognise/recogniser.h"
#include "support/core/diagnostics.h"

namespace {

// The failure hook receives only an exit status, so the input and its kinds wait here; a later
// hintOnFailure replaces both.
std::string hintedInput;
std::vector<std::string> hintedKinds;

void hintAtFailure(int status) {
  if (status != 0) printInputHint(hintedInput, hintedKinds);
}

}  // namespace

void printInputHint(const std::string& input, const std::vector<std::string>& ownKinds) {
  // A path that cannot be opened as a readable regular file yields no claims, so nothing is
  // printed.
  const std::vector<Claim> claims = claimsOn(Probe(input));
  if (claims.empty()) return;
  const Claim& claim = claims.front();
  // Only the first claim counts; a tool already reading that kind stays silent.
  if (std::find(ownKinds.begin(), ownKinds.end(), claim.kind->word) != ownKinds.end()) return;
  printToStderr("%s looks like %s; try: %s\n", input.c_str(), claim.kind->words,
                commandLine(claim, defaultArgv(claim)).c_str());
}

void hintOnFailure(const std::string& input, const std::vector<std::string>& ownKinds) {
  hintedInput = input;
  hintedKinds = ownKinds;
  setFailureHook(hintAtFailure);
}
