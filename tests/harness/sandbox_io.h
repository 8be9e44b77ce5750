// Whole files in and out, for the harness's own use.
#pragma once

#include <string>

namespace harness {

// Read in one piece; throws when the file cannot be read.
std::string slurp(const std::string& path);
// Throws when the file cannot be written.
void spit(const std::string& path, const std::string& bytes);

}  // namespace harness
