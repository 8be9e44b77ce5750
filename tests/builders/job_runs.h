// Runs of a tool with several encoder jobs, compared with a run of one: the
// fake encoders sleep a random few milliseconds, so the jobs end out of
// order, and print lines about their input instead of the temporary names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "sandbox.h"

namespace jobruns {

// "tempfile-3.wav" → "tempfile.wav": a per-slot name as the fixed name.
inline std::string withoutSlot(const std::string& text) {
  static const std::regex slot("(tempfile)-[0-9]+(\\.[a-z]+)");
  return std::regex_replace(text, slot, "$1$2");
}

struct Run {
  harness::RunResult result;
  std::map<std::string, std::string> files;
  // Every encoder call (per-slot names made fixed) with its input, sorted:
  // parallel calls start in any order.
  std::vector<std::pair<std::vector<std::string>, std::string>> calls;
  bool usedSlotNames = false;  // some call named a per-slot file
};

inline Run run(const std::string& tool, const std::vector<std::string>& args,
               const std::function<void(harness::Sandbox&)>& prepare,
               const std::map<std::string, std::string>& env = {}) {
  harness::Sandbox box;
  prepare(box);
  box.setEnv("FAKE_ENCODER_ECHO", "1");
  box.setEnv("FAKE_ENCODER_SLEEP_MAX_MS", "4");
  for (const auto& [name, value] : env) box.setEnv(name, value);
  Run r;
  r.result = box.run(tool, args);
  // Large inputs (data files of their full edition size) only by their size.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.dir())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), box.dir()).string();
    r.files[name] = entry.file_size() > (1u << 20) ? std::to_string(entry.file_size()) + " bytes" : box.read(name);
  }
  for (const harness::EncoderCall& call : box.encoderCalls()) {
    std::vector<std::string> normal;
    for (const std::string& arg : call.args) {
      normal.push_back(withoutSlot(arg));
      r.usedSlotNames = r.usedSlotNames || normal.back() != arg;
    }
    r.calls.emplace_back(normal, call.input);
  }
  std::sort(r.calls.begin(), r.calls.end());
  return r;
}

// The same console, status, files and encoder calls.
inline void expectSameRun(const Run& expected, const Run& actual, const std::string& what) {
  EXPECT_EQ(actual.result.out, expected.result.out) << what;
  EXPECT_EQ(actual.result.err, expected.result.err) << what;
  EXPECT_EQ(actual.result.status, expected.result.status) << what;
  EXPECT_EQ(actual.files, expected.files) << what;
  EXPECT_EQ(actual.calls, expected.calls) << what;
}

// Runs that stopped at a failing encoder: status -1, and the console of the
// run of one job at a time but for the slot's names in the failing command.
inline void expectSameFailure(const Run& one, const Run& many, const std::string& what) {
  EXPECT_EQ(one.result.status, 255) << what;
  EXPECT_NE(many.result.out, one.result.out) << what;
  EXPECT_EQ(withoutSlot(many.result.out), one.result.out) << what;
  EXPECT_EQ(many.result.err, one.result.err) << what;
  EXPECT_EQ(many.result.status, 255) << what;
}

}  // namespace jobruns
