// Paths and the command lines shown to the user on POSIX: '/' alone
// separates names, and the shell is a POSIX shell.
#include <string>

#include "support/core/platform.h"

namespace platform {

const char* pathSeparators() { return "/"; }

size_t pathPrefixLength(const std::string&) { return 0; }

// Quoted in single quotes when it holds anything but letters, digits and
// "+,-./:=@_%"; a single quote inside is closed, escaped and opened again.
std::string shellWord(const std::string& word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string("+,-./:=@_%").find(c) != std::string::npos;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string shellInFolder(const std::string& folder) { return "cd " + shellWord(folder) + " && "; }

}  // namespace platform
