// Small file-system questions the tools ask before they write anything.
#pragma once

#include <string>

// True when both paths exist and name the same file, however they are spelled.
bool sameFile(const std::string& a, const std::string& b);
