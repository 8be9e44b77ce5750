// advdata convert: runs the command of every recognised file, one tool at a
// time, each in its folder, and prints a summary table.
#pragma once

#include <string>
#include <vector>

// Runs `advdata convert ...` with the arguments after "convert"; `self` is
// the path advdata was started by, beside which the tools are looked for.
// Returns the exit status: 0 when every run ended with 0, else 1 (2 for bad
// usage).
int runConvert(const char* self, const std::vector<std::string>& args);
