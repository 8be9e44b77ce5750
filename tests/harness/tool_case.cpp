// The shared case of the black-box tables and the helper that runs it.
#include "tool_case.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace harness {

namespace {

// Runs a row in a fresh sandbox and compares only the fields that the case sets. expectRun wraps
// runCase in runRow, whose trace names the row in its failures. A failed comparison does not end
// the case, so the later ones and `more` still run.
void runCase(const std::string& tool, const ToolCase& c, const MoreChecks& more) {
  Sandbox box;
  if (c.prepare) c.prepare(box);
  const RunResult r = box.run(tool, c.args, c.input);
  if (c.out) {
    EXPECT_EQ(r.out, *c.out);
  }
  if (c.err) {
    EXPECT_EQ(r.err, *c.err);
  }
  if (c.status) {
    EXPECT_EQ(r.status, *c.status) << r.out << r.err;
  }
  if (c.fileNames) {
    EXPECT_EQ(box.fileNames(), *c.fileNames);
  }
  if (c.files) {
    EXPECT_EQ(box.files(), *c.files);
  }
  if (more) more(box, r);
}

}  // namespace

void runRow(const std::string& name, const std::function<void()>& row) {
  SCOPED_TRACE(name);
  // Any other exception passes through to the caller.
  try {
    row();
  } catch (const NeedsPosixHarness& missing) {
    std::printf("[   LEFT OUT ] %s: %s\n", name.c_str(), missing.what());
  }
}

void expectRun(const std::string& tool, const ToolCase& c, const MoreChecks& more) {
  runRow(c.name.empty() ? testing::PrintToString(c.args) : c.name, [&] { runCase(tool, c, more); });
}

Prepare writes(Files files) {
  // The closure owns the files, so one preparation can fill several sandboxes after the argument
  // is gone.
  return [files = std::move(files)](Sandbox& box) {
    for (const auto& [path, bytes] : files) box.write(path, bytes);
  };
}

}  // namespace harness
