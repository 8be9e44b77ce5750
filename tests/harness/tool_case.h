// The shared case of the black-box tables: one run of a tool in a fresh
// sandbox and what it must give, and the helper that runs and compares.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.h"

namespace harness {

using Files = std::map<std::string, std::string>;
using Prepare = std::function<void(Sandbox&)>;

// What a case leaves unset is not checked.
struct ToolCase {
  std::string name = "";     // labels every failure of the case
  Prepare prepare = nullptr;  // fills the sandbox before the run; may be empty
  std::vector<std::string> args = {};
  std::optional<std::string> out = std::nullopt;
  std::optional<std::string> err = std::nullopt;
  std::optional<int> status = std::nullopt;
  std::optional<std::vector<std::string>> fileNames = std::nullopt;  // every file left, sorted
  std::optional<Files> files = std::nullopt;                         // every file left, with its bytes
  std::string input = "";                                            // standard input
};

// Checks of a file's own, after those of the case.
using MoreChecks = std::function<void(Sandbox& box, const RunResult& result)>;

// Runs `tool` with the case's arguments in a fresh sandbox that the case
// prepared, checks every expectation it sets, then runs `more`; failures
// name the case.
void expectRun(const std::string& tool, const ToolCase& c, const MoreChecks& more = nullptr);

// The same for each case of a table, in order.
template <class Cases>
void expectRuns(const std::string& tool, const Cases& cases, const MoreChecks& more = nullptr) {
  for (const ToolCase& c : cases) expectRun(tool, c, more);
}

// A preparation that writes the files, by relative path.
Prepare writes(Files files);

}  // namespace harness
