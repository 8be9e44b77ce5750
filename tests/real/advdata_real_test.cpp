// advdata convert with the real lame, oggenc and flac on a folder holding
// one input of every sound kind: every file it leaves is the one that each
// tool run by hand in that folder leaves (an Ogg stream's serial number
// aside, which oggenc draws at random), and the summary gives each run's
// sizes and its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

struct CodecCase {
  const char* mode;         // advdata's word and that of the tools sharing the encoder options
  const char* tblpackMode;  // tblpack's own word
  const char* name;
};

// One recognised input: the summary's file, the folder the tool runs in,
// the files its bytes before count, and the tool with its arguments
// besides the encoder options.
struct Input {
  std::string path;
  std::string folder;
  std::vector<std::string> counted;
  std::vector<std::string> argv;
  std::string notRun = "";  // why advdata does not run the tool with this codec, its status
};

// In the order advdata walks them.
std::vector<Input> inputs(const CodecCase& codec) {
  const std::string flac = codec.name == std::string("flac") ? "no FLAC mode" : "";
  const std::vector<std::string> game = {"SPEECH/SPEECH1.CLU", "SPEECH/SPEECH2.CLU", "MUSIC/1M2.WAV", "MUSIC/1M28.WAV",
                                         "MUSIC/RM3D.WAV"};
  return {
      {"clupack/speech.clu", "clupack", {"speech.clu"}, {"clupack", "speech.clu"}},
      {"duetpack", "duetpack", game, {"duetpack"}, flac},
      {"reelpack/anim/credits.san", "reelpack/anim", {"credits.san", "credits.flu"}, {"reelpack", "credits.san", ".", "packed"}},
      {"reelpack/anim/intro.san", "reelpack/anim", {"intro.san"}, {"reelpack", "intro.san", ".", "packed"}},
      {"respack/sample.res", "respack", {"sample.res"}, {"respack", "sample.res"}},
      {"tblpack/queen.1", "tblpack", {"queen.1"}, {"tblpack", "queen.1"}},
      {"voicebankpack/mac/voices.idx", "voicebankpack/mac", {"voices.idx", "voices1.dat", "voices2.dat"},
       {"voicebankpack", "mac"}},
      {"voicebankpack/speech.voc", "voicebankpack", {"speech.voc"}, {"voicebankpack", "speech.voc"}},
  };
}

// The arguments of a run by hand: the mode word, --jobs and --verify where
// the tool takes them, then the input.
std::vector<std::string> handArgs(const CodecCase& codec, const std::vector<std::string>& argv) {
  const std::string& tool = argv[0];
  std::vector<std::string> args;
  if (tool == "reelpack") {
    args = {"--jobs", "2"};
  } else {
    args = {tool == "tblpack" ? codec.tblpackMode : codec.mode, "--jobs", "2", "--verify"};
  }
  args.insert(args.end(), argv.begin() + 1, argv.end());
  return args;
}

// An Ogg stream with the serial number and checksum of every page cleared:
// two encodings of one sound then agree byte for byte. Other bytes are
// left as they are, in both files alike.
std::string withoutOggSerials(std::string bytes) {
  for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) {
    if (at + 27 > bytes.size() || bytes[at + 4] != 0) continue;
    bytes.replace(at + 14, 4, 4, '\0');
    bytes.replace(at + 22, 4, 4, '\0');
  }
  return bytes;
}

std::map<std::string, std::string> filesUnder(const Sandbox& box, const std::string& folder) {
  std::map<std::string, std::string> under;
  for (const auto& [name, bytes] : box.files()) {
    if (name.compare(0, folder.size() + 1, folder + "/") == 0) under[name.substr(folder.size() + 1)] = bytes;
  }
  return under;
}

// One row of the summary: its words, the status being the rest of the line.
std::vector<std::string> summaryRow(const std::string& out, const std::string& path) {
  const size_t at = out.find("\n" + path + " ");
  if (at == std::string::npos) return {};
  std::istringstream line(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
  std::vector<std::string> words(6);
  for (std::string& word : words) line >> word;
  std::string status;
  std::getline(line >> std::ws, status);
  words.push_back(status);
  return words;
}

class AdvdataRealEncoder : public testing::TestWithParam<CodecCase> {};

TEST_P(AdvdataRealEncoder, ConvertLeavesWhatEachToolLeavesByHand) {
  const CodecCase codec = GetParam();
  Sandbox samples;
  for (const char* maker : {"clupack", "duetpack", "reelpack", "respack", "tblpack", "voicebankpack"}) {
    const RunResult made = samples.runProgramAt(DEMO_SAMPLES, {maker, maker}, "", false);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  Sandbox box;
  for (const auto& [name, bytes] : samples.files()) box.write(name, bytes);
  box.setEnv("PATH", std::string(TOOLS_BIN_DIR) + ":" + std::getenv("PATH"));
  const RunResult r = box.runProgramAt(harness::toolPath("advdata"), {"convert", codec.mode, "--jobs", "2", "--verify"},
                                       "", false);
  const bool everyInputRuns = codec.name != std::string("flac");
  EXPECT_EQ(r.status, everyInputRuns ? 0 : 1) << r.out << r.err;

  // Each folder by hand, its commands in advdata's order; what each run
  // created or changed is the bytes after of its row.
  std::map<std::string, Sandbox> byHand;
  std::map<std::string, uint64_t> after;
  std::set<std::string> expectedNames;
  for (const Input& input : inputs(codec)) {
    Sandbox& hand = byHand[input.folder];
    if (hand.files().empty()) {
      for (const auto& [name, bytes] : filesUnder(samples, input.folder)) hand.write(name, bytes);
    }
    if (!input.notRun.empty()) continue;
    if (input.argv[0] == "reelpack") hand.makeDir("packed");
    const auto before = hand.files();
    const RunResult run = hand.runWithRealEncoders(input.argv[0], handArgs(codec, input.argv));
    ASSERT_EQ(run.status, 0) << input.path << "\n" << run.out << run.err;
    for (const auto& [name, bytes] : hand.files()) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != bytes) after[input.path] += bytes.size();
    }
  }
  for (const auto& [folder, hand] : byHand) {
    for (const auto& [name, bytes] : hand.files()) {
      const std::string path = folder + "/" + name;
      expectedNames.insert(path);
      ASSERT_TRUE(box.exists(path)) << path;
      EXPECT_TRUE(withoutOggSerials(box.read(path)) == withoutOggSerials(bytes)) << path << " differs";
    }
  }
  const std::vector<std::string> names = box.fileNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
  // Nothing the runs wrote is taken for an input by a later scan.
  const RunResult again = box.runProgramAt(harness::toolPath("advdata"), {"scan"}, "", false);
  const std::string counts = std::to_string(names.size()) + " files looked at, 8 recognised\n";
  EXPECT_EQ(again.out.substr(again.out.size() - std::min(again.out.size(), counts.size())), counts);

  // The summary: a row per input with its sizes, ratio, time and status.
  for (const Input& input : inputs(codec)) {
    const std::vector<std::string> row = summaryRow(r.out, input.path);
    ASSERT_EQ(row.size(), 7u) << input.path << " has no row in\n" << r.out;
    uint64_t before = 0;
    for (const std::string& name : input.counted) before += samples.read(input.folder + "/" + name).size();
    char ratio[32] = "-";
    if (input.notRun.empty()) std::snprintf(ratio, sizeof ratio, "%.2f", double(after[input.path]) / double(before));
    EXPECT_EQ(row[1], input.argv[0]) << input.path;
    EXPECT_EQ(row[2], std::to_string(before)) << input.path;
    EXPECT_EQ(row[3], std::to_string(after[input.path])) << input.path;
    EXPECT_EQ(row[4], ratio) << input.path;
    EXPECT_GE(std::atof(row[5].c_str()), 0.0) << input.path;
    EXPECT_EQ(row[6], input.notRun.empty() ? "0" : input.notRun) << input.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AdvdataRealEncoder,
                         testing::Values(CodecCase{"--mp3", "--mp3", "mp3"}, CodecCase{"--vorbis", "--ogg", "ogg"},
                                         CodecCase{"--flac", "--flac", "flac"}),
                         [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

}  // namespace
