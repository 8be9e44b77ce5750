// Names of container members, checked before they become output file names.
#pragma once

#include <string>

// True when `name` can only name a file in the current directory: it is not
// empty, not "." or "..", and holds none of the separators '/', '\' and ':'.
// This rules out absolute paths, parent steps and drive designators on every
// desktop system; ':' is also the separator of Macintosh paths.
bool isPlainFileName(const std::string& name);
