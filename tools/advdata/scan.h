// advdata scan: what the recognisers claim, as text or as JSON.
#pragma once

#include <string>
#include <vector>

// Runs `advdata scan [--json] [PATH...]` with the arguments after "scan";
// returns the exit status.
int runScan(const std::vector<std::string>& args);
