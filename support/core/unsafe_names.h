// Names a tool must not write: for the tools that write fixed-name files
// beside their input, the input may be none of the files the run writes,
// and the output none of the temporary files that the clean-up deletes;
// for the extractors, a member's name must name a file of the current
// directory.
#pragma once

#include <string>
#include <vector>

// Each failed test prints one line on standard output naming the file and
// ends the run with status 1, before anything is written. The lock file of
// the current directory counts as a temporary file. Names are compared by
// location, so "./x" and "x" are the same; an empty output is not tested.
void refuseUnsafeNames(const std::string& input, const std::string& output,
                       const std::vector<std::string>& temporaries);

// True when `name` can only name a file in the current directory: it is not
// empty, not "." or "..", and holds none of the separators '/', '\' and ':'.
// This rules out absolute paths, parent steps and drive designators on every
// desktop system; ':' is also the separator of Macintosh paths.
bool isPlainFileName(const std::string& name);
