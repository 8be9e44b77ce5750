// Refusals of tools that write fixed-name files beside their input: the input
// may be none of the files the run writes, and the output none of the
// temporary files that the clean-up deletes.
#pragma once

#include <string>
#include <vector>

// Each failed test prints one line on standard output naming the file and
// ends the run with status 1, before anything is written. Names are compared
// by location, so "./x" and "x" are the same; an empty output is not tested.
void refuseUnsafeNames(const std::string& input, const std::string& output,
                       const std::vector<std::string>& temporaries);
