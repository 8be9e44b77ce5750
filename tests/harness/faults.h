// Faults of a real desk, run against a sound tool as a black box: each run
// must lose nothing. The inputs stay as they were (unless the fault is that
// one is cut short), an output that stood there before stays byte for byte,
// no half-made output or leftover process remains, and the run ends with a
// non-zero status and a message that says what happened; and no temporary
// file of the run is left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sandbox.h"

namespace faults {

using harness::RunResult;
using harness::Sandbox;
using Files = std::map<std::string, std::string>;

const char kEarlier[] = "an earlier output, to be kept";

// One sound tool and a run of it that starts several encoders.
struct SoundTool {
  std::string tool;
  std::vector<std::string> args;
  std::vector<std::string> argsWithJobs;  // the same run with several encoders at once; empty: none
  std::function<void(Sandbox&)> prepare;  // writes the inputs
  std::string output;                     // the final output
  std::string encoder;                    // the program the run starts
  int holdAt;                             // the encoder call that is held while the run is interrupted
  std::string lockDirectory = ".";        // where the run writes its fixed-name temporary files
  // The input whose bytes the run still reads while its encoders run, and
  // the encoder calls of the run; none when the tool has read all before.
  std::string readDuringRun;
  size_t encoderCalls = 0;
  // Outputs that are complete before the held encoder runs; they stay.
  std::vector<std::string> completedBeforeEncoder = {};
  // Further outputs, whole once made, that a later failure leaves in place.
  std::vector<std::string> otherOutputs = {};
  // Every fixed-name temporary file of the run; those of a further job slot
  // (tempfile-1.wav, ...) are written by the run with several encoders.
  std::vector<std::string> temporaries = {};
};
inline std::string reasonOf(const SoundTool& t, const std::string& why) { return t.encoder + " " + why + "\n"; }

// What differs between two sets of files, by name only: the files are
// large, and binary.
inline std::string differences(const Files& expected, const Files& actual) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) text += "missing " + name + "\n";
    else if (found->second != bytes) text += "changed " + name + "\n";
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.count(name)) text += "added " + name + "\n";
  }
  return text;
}

// The tool's run with one encoder, and with several where it has one.
inline std::vector<std::vector<std::string>> runsOf(const SoundTool& t) {
  std::vector<std::vector<std::string>> runs = {t.args};
  if (!t.argsWithJobs.empty()) runs.push_back(t.argsWithJobs);
  return runs;
}

// A sandbox with the tool's inputs and an earlier output under its name.
inline void prepareWithEarlierOutput(const SoundTool& t, Sandbox& box) {
  t.prepare(box);
  box.write(t.output, kEarlier);
}

// Names under the working directory that begin with a dot: the temporary
// name of an output not completed.
inline std::vector<std::string> hiddenFiles(const Sandbox& box) {
  std::vector<std::string> hidden;
  for (const auto& [name, bytes] : box.files()) {
    if (name[0] == '.' || name.find("/.") != std::string::npos) hidden.push_back(name);
  }
  return hidden;
}

// Files made by a run that did not stand there before it, but for its
// outputs that are whole.
inline std::vector<std::string> filesAdded(const SoundTool& t, const Files& before, const Sandbox& box) {
  std::vector<std::string> whole = t.completedBeforeEncoder;
  whole.insert(whole.end(), t.otherOutputs.begin(), t.otherOutputs.end());
  std::vector<std::string> added;
  for (const auto& [name, bytes] : box.files()) {
    if (!before.count(name) && std::find(whole.begin(), whole.end(), name) == whole.end()) added.push_back(name);
  }
  return added;
}

// After a failed run: the earlier output is as it was, and nothing half-made
// nor any temporary file is left.
inline void expectEarlierOutputKept(const SoundTool& t, const Files& before, const Sandbox& box,
                                    const std::string& what) {
  EXPECT_TRUE(box.read(t.output) == kEarlier) << what << ": the earlier output was replaced";
  EXPECT_EQ(filesAdded(t, before, box), std::vector<std::string>{}) << what;
}

// The faults of a sound tool run that every harness brings about:
// faults.cpp.

// A missing encoder (and, on POSIX, a killed one) is an encoder failure
// that says why; the earlier output stays.
void expectEncoderFailureSaysWhy(const SoundTool& t);
// An input cut short while it is read fails its check; nothing further is
// encoded.
void expectShrinkingInputEndsTheRun(const SoundTool& t);
// An output name that is a directory: the run fails and leaves nothing.
void expectOutputDirectoryLeavesNothing(const SoundTool& t);

// The faults that only the POSIX harness brings about (signals, a held
// encoder, a broken pipe, a file size limit, links, a small file system),
// the small file system last: faults_posix.cpp. The Windows harness has
// none of them; the lock, a held output and Ctrl-Break have Windows tests
// of their own.
void expectPosixFaultsLoseNothing(const SoundTool& t, const std::string& fullDiskMessage, int fullDiskStatus);

// Every fault above that the harness brings about.
void expectNothingLost(const SoundTool& t, const std::string& fullDiskMessage, int fullDiskStatus);

// Faults of the POSIX harness alone, run beside the suite (faults_posix.cpp);
// the Windows harness does nothing for them.
//
// A disk that another program fills for a moment, while the run appends an
// encoded sound to its scratch data (after encoder call `crowdAt`): the
// run fails with `message` and the line `why`, which names that write's
// failure.
void expectAMomentarilyFullDiskSaysWhy(const SoundTool& t, int crowdAt, const std::string& message,
                                       const std::string& why);
// An input changed in place after the run has checked it and before the
// outputs are cut from it: what the run writes is what it checked.
void expectAChangeAfterTheCheckIsNotWritten(const std::string& tool, const std::string& input,
                                            const std::string& bytes, size_t at);

}  // namespace faults
