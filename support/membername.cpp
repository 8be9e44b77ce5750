// Names of container members, checked before they become output file names.
#include "support/membername.h"

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  return name.find_first_of("/\\:") == std::string::npos;
}
