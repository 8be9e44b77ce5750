// The shared case of the black-box tables: one run of a tool in a fresh
// sandbox and what it must give, and the helper that runs and compares.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "sandbox.h"

namespace harness {

using Files = std::map<std::string, std::string>;
using Prepare = std::function<void(Sandbox&)>;

// One expectation of a case: `{}` leaves it unset, and then it is not
// checked; a container may be given as a braced list of its elements.
template <class T>
class Expected {
 public:
  Expected() = default;
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&>>>
  Expected(U&& value) : value_(std::in_place, std::forward<U>(value)) {}
  template <class V = T, class = typename V::value_type>
  Expected(std::initializer_list<typename V::value_type> elements) : value_(std::in_place, elements) {}

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
};

// Rows name the fields they set, in this order ({.name = ..., .args = ...,
// .status = 2}); a field left out is not checked.
struct ToolCase {
  std::string name = "";     // labels every failure of the case
  Prepare prepare = nullptr;  // fills the sandbox before the run; may be empty
  std::vector<std::string> args = {};
  Expected<std::string> out = {};
  Expected<std::string> err = {};
  Expected<int> status = {};
  Expected<std::vector<std::string>> fileNames = {};  // every file left, sorted
  Expected<Files> files = {};                         // every file left, with its bytes
  std::string input = "";                                            // standard input
};

// Checks of a file's own, after those of the case.
using MoreChecks = std::function<void(Sandbox& box, const RunResult& result)>;

// Runs one row of a table, `name` labelling its failures. A row that needs
// what only the POSIX harness gives (NeedsPosixHarness) is left out, with a
// line that says so.
void runRow(const std::string& name, const std::function<void()>& row);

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
