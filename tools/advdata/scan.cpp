// advdata scan: one entry per recognised file, then the count line; or a
// JSON array of them and nothing else on standard output.
#include "scan.h"

#include <cinttypes>
#include <cstdio>

#include "usage.h"
#include "walk.h"

namespace {

// Quotes text as a JSON string. Bytes of 0x80 and above are copied as they are, so a path keeps
// the encoding it came in.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would pass the test below as a
    // control character.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void printJson(const Findings& findings) {
  std::printf("[");
  // Goes before each object, so the comma stands only between two and none follows the last.
  const char* separator = "\n";
  for (const Claim& claim : findings.claims) {
    std::string argv = jsonString(claim.kind->tool);
    for (const std::string& arg : claim.args) argv += ", " + jsonString(arg);
    std::printf("%s  {\"path\": %s, \"kind\": %s, \"tool\": %s, \"cwd\": %s, \"argv\": [%s]}", separator,
                jsonString(claim.path).c_str(), jsonString(claim.kind->word).c_str(),
                jsonString(claim.kind->tool).c_str(), jsonString(claim.folder).c_str(), argv.c_str());
    separator = ",\n";
  }
  // With no claims the output is [] on one line.
  std::printf(findings.claims.empty() ? "]\n" : "\n]\n");
}

void printText(const Findings& findings) {
  for (const Claim& claim : findings.claims) {
    std::printf("%s: %s, for %s\n    %s\n", claim.path.c_str(), claim.kind->words, claim.kind->tool,
                commandLine(claim, defaultArgv(claim)).c_str());
  }
  std::printf("%" PRIu64 " files looked at, %zu recognised\n", findings.filesLookedAt, findings.claims.size());
}

}  // namespace

int runScan(const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // Reached before the walk starts, so standard output stays empty. A lone "-" ends here too.
      return badUsage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) paths.push_back(".");
  const Findings findings = findInputs(paths);
  if (json) {
    printJson(findings);
  } else {
    printText(findings);
  }
  // The findings are printed even when a path could not be read; only the status tells.
  return findings.allFound ? 0 : 1;
}
