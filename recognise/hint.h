// The hint of a tool that refuses its input: when a recogniser claims the
// file as a kind that the tool is not reading it as, one line on standard
// error, "<file> looks like <kind in words>; try: <command>".
#pragma once

#include <string>
#include <vector>

// Prints the hint for `input` now, unless it is of one of `ownKinds`
// (kind words) or of no kind.
void printInputHint(const std::string& input, const std::vector<std::string>& ownKinds);

// Prints the hint for `input` when the run ends with a status other than 0
// (through exitProgram): the tool names its input once it knows it.
void hintOnFailure(const std::string& input, const std::vector<std::string>& ownKinds);
