// advdata: the kind of every sample input, what the recognisers leave alone
// (near misses, and files nobody here wrote), scan's two forms and convert.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "crunch.h"
#include "json.h"
#include "recognise/recogniser.h"
#include "sandbox.h"
#include "terminal.h"

using harness::RunResult;
using harness::Sandbox;
namespace fs = std::filesystem;

namespace {

const char* const kMakers[] = {"bundlepeek", "clupack", "discrip",  "duetpack", "hashledger", "macunfold",
                               "reelpack",   "respack", "romrip",   "tblpack",  "uncrunch",   "voicebankpack"};

// The sample inputs of one tool's demo, in the folder of the tool's name.
void makeSamples(const Sandbox& box, const std::string& maker, const std::string& folder) {
  const RunResult r = box.runProgramAt(DEMO_SAMPLES, {maker, folder}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
}

// advdata started by its bare name, as from a shell: the tools are found on
// the search path, after the fake encoders.
void putToolsOnPath(Sandbox& box) {
  box.setEnv("PATH", std::string(FAKE_ENCODER_DIR) + ":" + TOOLS_BIN_DIR + ":" + std::getenv("PATH"));
}

struct KindRow {
  std::string path, kind, tool, cwd;
  std::vector<std::string> argv;
};

// Every sample of every kind, in the order scan walks them.
const std::vector<KindRow> kKindTable = {
    {"bundlepeek/A_E.PAK", "archive", "bundlepeek", "bundlepeek", {"bundlepeek", "A_E.PAK", "-x"}},
    {"clupack/speech.clu", "speech-cluster", "clupack", "clupack", {"clupack", "speech.clu"}},
    {"discrip/track2.iso", "cd-track", "discrip", "discrip", {"discrip", "track2.iso"}},
    {"duetpack", "two-cd-game", "duetpack", "duetpack", {"duetpack"}},
    {"hashledger/digests.txt", "digest-list", "hashledger", "hashledger", {"hashledger", "--c++"}},
    {"macunfold/Sam & Max Demo Data", "mac-data", "macunfold", "macunfold", {"macunfold", "Sam & Max Demo Data"}},
    {"reelpack/anim/credits.san", "indexed-animation", "reelpack", "reelpack/anim",
     {"reelpack", "credits.san", ".", "packed"}},
    {"reelpack/anim/intro.san", "animation", "reelpack", "reelpack/anim", {"reelpack", "intro.san", ".", "packed"}},
    {"respack/sample.res", "resource-file", "respack", "respack", {"respack", "sample.res"}},
    {"romrip/mm.nes", "nes-rom", "romrip", "romrip", {"romrip", "mm.nes"}},
    {"tblpack/queen.1", "data-file", "tblpack", "tblpack", {"tblpack", "queen.1"}},
    {"uncrunch/script.pak", "crunched", "uncrunch", "uncrunch", {"uncrunch", "script.pak"}},
    {"uncrunch/tiles.pak", "crunched", "uncrunch", "uncrunch", {"uncrunch", "tiles.pak"}},
    {"voicebankpack/mac/voices.idx", "voice-bank-set", "voicebankpack", "voicebankpack/mac", {"voicebankpack", "mac"}},
    {"voicebankpack/speech.voc", "voice-bank", "voicebankpack", "voicebankpack", {"voicebankpack", "speech.voc"}},
};

std::vector<std::string> texts(const json::Value& array) {
  std::vector<std::string> out;
  for (const json::Value& item : array.items) out.push_back(item.text);
  return out;
}

TEST(Advdata, EveryKindIsRecognisedOnceWithItsCommand) {
  Sandbox box;
  for (const char* maker : kMakers) makeSamples(box, maker, maker);
  const RunResult r = box.run("advdata", {"scan", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json::Value found = json::parse(r.out);
  ASSERT_EQ(found.type, json::Value::Array);
  ASSERT_EQ(found.items.size(), kKindTable.size()) << r.out;
  for (size_t i = 0; i < kKindTable.size(); ++i) {
    const KindRow& row = kKindTable[i];
    const auto& members = found.items[i].members;
    EXPECT_EQ(members.size(), 5u) << row.path;
    EXPECT_EQ(members.at("path").text, row.path);
    EXPECT_EQ(members.at("kind").text, row.kind) << row.path;
    EXPECT_EQ(members.at("tool").text, row.tool) << row.path;
    EXPECT_EQ(members.at("cwd").text, row.cwd) << row.path;
    EXPECT_EQ(texts(members.at("argv")), row.argv) << row.path;
  }

  // No file is claimed by two recognisers.
  for (const std::string& name : box.fileNames()) {
    EXPECT_LE(claimsOn(Probe(box.path(name))).size(), 1u) << name;
  }
}

TEST(Advdata, ScanPrintsEachFileWithItsCommandAndTheCounts) {
  Sandbox box;
  makeSamples(box, "clupack", ".");
  makeSamples(box, "macunfold", "mac");
  box.write("notes.txt", "nothing to convert\n");
  const RunResult r = box.run("advdata", {"scan"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "mac/Sam & Max Demo Data: a Mac data file, for macunfold\n"
            "    cd mac && macunfold 'Sam & Max Demo Data'\n"
            "speech.clu: a speech cluster, for clupack\n"
            "    clupack speech.clu\n"
            "3 files looked at, 2 recognised\n");

  // Paths given one by one; a missing one is reported and makes the status 1.
  const RunResult some = box.run("advdata", {"scan", "speech.clu", "missing", "notes.txt"});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(some.err, "WARNING: missing is neither a file nor a folder!\n");
  EXPECT_EQ(some.out, "speech.clu: a speech cluster, for clupack\n    clupack speech.clu\n2 files looked at, 1 recognised\n");
  EXPECT_EQ(box.run("advdata", {"scan", "--json", "notes.txt"}).out, "[]\n");
  EXPECT_EQ(box.run("advdata", {"scan", "--bogus"}).status, 2);
  EXPECT_EQ(box.run("advdata", {"frobnicate"}).status, 2);
}

TEST(Advdata, LinksInsideFoldersAreNotFollowed) {
  Sandbox box;
  makeSamples(box, "clupack", "real");
  box.makeDir("other");
  fs::create_symlink("../real/speech.clu", box.path("other/link.clu"));
  fs::create_directory_symlink("../real", box.path("other/folder"));
  EXPECT_EQ(box.run("advdata", {"scan", "other"}).out, "0 files looked at, 0 recognised\n");
}

// Files that come close to a kind but fail its walk, or have nothing to convert.
TEST(Advdata, NearMissesAreNotClaimed) {
  Sandbox box;
  for (const char* maker : kMakers) makeSamples(box, maker, maker);
  const auto edit = [&box](const std::string& path, const std::function<void(std::string&)>& change) {
    std::string bytes = box.read(path);
    change(bytes);
    box.write(path, bytes);
  };
  // Sound data that runs past the end of the cluster.
  edit("clupack/speech.clu", [](std::string& b) { b.resize(b.size() - 1); });
  // The first offset no longer where the table ends.
  edit("bundlepeek/A_E.PAK", [](std::string& b) { b[0] = static_cast<char>(b[0] + 1); });
  // One byte after the trailer: the table no longer ends where it begins.
  edit("respack/sample.res", [](std::string& b) { b += '\0'; });
  // A record area that is no multiple of 40 bytes.
  edit("macunfold/Sam & Max Demo Data", [](std::string& b) { b[7] = static_cast<char>(b[7] + 1); });
  // One frame more than the file holds.
  edit("reelpack/anim/intro.san", [](std::string& b) { b[18] = static_cast<char>(b[18] + 1); });
  // The index file too short for the frame positions.
  edit("reelpack/anim/credits.flu", [](std::string& b) { b.resize(804 + 4 * 3); });
  // A bit word before those the stream takes.
  edit("uncrunch/script.pak", [](std::string& b) { b = std::string(4, 'x') + b; });
  // A unpacked length of 0.
  edit("uncrunch/tiles.pak", [](std::string& b) { b.replace(b.size() - 4, 4, std::string(4, '\0')); });
  // One byte of the image changed.
  edit("discrip/track2.iso", [](std::string& b) { b[0x20000] ^= 1; });
  edit("romrip/mm.nes", [](std::string& b) { b[100] ^= 1; });
  // A digest of 31 digits.
  edit("hashledger/digests.txt", [](std::string& b) { b.erase(b.find("5a0a"), 1); });
  // A voice bank entry that points at no sample, a bank set without its data.
  edit("voicebankpack/speech.voc", [](std::string& b) { b[12] = static_cast<char>(b[12] + 1); });
  fs::remove(box.path("voicebankpack/mac/voices2.dat"));
  // A cluster of the two-CD game without its "data" tags.
  for (const char* name : {"duetpack/SPEECH/SPEECH1.CLU", "duetpack/SPEECH/SPEECH2.CLU"}) {
    edit(name, [](std::string& b) {
      for (size_t at; (at = b.find("data")) != std::string::npos;) b[at] = 'D';
    });
  }
  // A data file one byte longer than its edition's.
  edit("tblpack/queen.1", [](std::string& b) { b += '\0'; });
  const RunResult r = box.run("advdata", {"scan", "--json"});
  EXPECT_EQ(r.out, "[]\n");

  // Zero-filled files of the samples' sizes and names.
  for (const std::string& name : box.fileNames()) box.write(name, std::string(box.read(name).size(), '\0'));
  EXPECT_EQ(box.run("advdata", {"scan", "--json"}).out, "[]\n");
}

// Files nobody here wrote: a bounded sample of the system's shared and
// library files, random files and zero-filled ones. None is claimed.
TEST(Advdata, ForeignFilesAreNotClaimed) {
  std::vector<std::string> paths;
  size_t seen = 0;
  for (const char* top : {"/usr/share", "/usr/lib"}) {
    std::error_code error;
    fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end && paths.size() < 4000; it.increment(error)) {
      std::error_code e;
      if (it->symlink_status(e).type() != fs::file_type::regular || it->file_size(e) > (2 << 20)) continue;
      if (seen++ % 7 == 0) paths.push_back(it->path().string());
    }
  }
  Sandbox box;
  std::mt19937 random(26);
  for (int i = 0; i < 600; ++i) {
    std::string bytes(i % 3 == 0 ? i : random() % 70000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string name = i % 50 == 0 ? "SPEECH/SPEECH1.CLU" : "random" + std::to_string(i) + (i % 5 ? "" : ".san");
    box.write(name, bytes);
    paths.push_back(box.path(name));
    if (i % 20 == 0) {
      box.write("zero" + std::to_string(i), std::string(bytes.size(), '\0'));
      paths.push_back(box.path("zero" + std::to_string(i)));
    }
  }
  EXPECT_GT(paths.size(), 600u);
  for (const std::string& path : paths) {
    const std::vector<Claim> claims = claimsOn(Probe(path));
    EXPECT_TRUE(claims.empty()) << path << " taken for " << claims.front().kind->word;
  }
}

TEST(Advdata, DryRunPrintsTheCommandsWithTheOptionsAndRunsNothing) {
  Sandbox box;
  for (const char* maker : {"clupack", "duetpack", "reelpack", "tblpack", "uncrunch"}) makeSamples(box, maker, maker);
  const auto files = box.files();
  const RunResult r = box.run("advdata", {"convert", "--vorbis", "--jobs", "3", "--verify", "--dry-run"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "cd clupack && clupack --vorbis --jobs 3 --verify speech.clu\n"
            "cd duetpack && duetpack --vorbis --jobs 3 --verify\n"
            "cd reelpack/anim && reelpack --jobs 3 credits.san . packed\n"
            "cd reelpack/anim && reelpack --jobs 3 intro.san . packed\n"
            "cd tblpack && tblpack --ogg --jobs 3 --verify queen.1\n"
            "cd uncrunch && uncrunch script.pak\n"
            "cd uncrunch && uncrunch tiles.pak\n");
  EXPECT_TRUE(box.files() == files);
  EXPECT_EQ(box.run("advdata", {"convert", "--flac", "--dry-run", "duetpack", "tblpack"}).out,
            "# duetpack: duetpack, no FLAC mode\n"
            "cd tblpack && tblpack --flac queen.1\n");
  EXPECT_EQ(box.run("advdata", {"convert", "--jobs", "x", "--dry-run"}).status, 2);
}

// What convert leaves is what running each tool by hand in its folder leaves.
TEST(Advdata, ConvertRunsEachToolInItsFolderAndSumsUp) {
  Sandbox box;
  putToolsOnPath(box);
  Sandbox byHand;
  for (const char* maker : {"clupack", "respack", "hashledger", "uncrunch"}) {
    makeSamples(box, maker, maker);
    makeSamples(byHand, maker, ".");
  }
  const RunResult r = box.run("advdata", {"convert", "--flac", "--log", "tools.log"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(byHand.run("clupack", {"--flac", "speech.clu"}).status, 0);
  EXPECT_EQ(byHand.run("respack", {"--flac", "sample.res"}).status, 0);
  EXPECT_EQ(byHand.run("uncrunch", {"script.pak", "tiles.pak"}).status, 0);
  const RunResult digests = byHand.run("hashledger", {"--c++"}, byHand.read("digests.txt"));
  for (const char* name : {"speech.clf", "out.res", "script.pak.out", "tiles.pak.out"}) {
    const std::string folder = std::string(name) == "out.res" ? "respack/" : name[0] == 's' && name[1] == 'p' ? "clupack/" : "uncrunch/";
    EXPECT_EQ(box.read(folder + name), byHand.read(name)) << name;
  }
  // The generated header holds the date of its run; the rest is the same.
  const std::string header = box.read("hashledger/digests.h");
  EXPECT_EQ(header.substr(header.find("\n", 200)), digests.out.substr(digests.out.find("\n", 200)));
  EXPECT_NE(box.read("tools.log").find("Wave file: "), std::string::npos);
  // The summary: a header and one row per input, status 0 each.
  EXPECT_EQ(r.out.substr(0, 4), "file");
  for (const char* row : {"clupack/speech.clu      clupack", "hashledger/digests.txt  hashledger",
                          "respack/sample.res      respack", "uncrunch/script.pak     uncrunch"}) {
    EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
  }
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << r.out;
}

// A log beside an input is not counted as that run's output.
TEST(Advdata, TheBytesAfterAreTheRunsOwn) {
  Sandbox box;
  makeSamples(box, "clupack", ".");
  putToolsOnPath(box);
  const RunResult r = box.run("advdata", {"convert", "--flac", "--log", "tools.log"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string row = "speech.clu  clupack   33109  " + std::to_string(box.read("speech.clf").size()) + "  ";
  EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
}

TEST(Advdata, AFailingToolMakesTheStatusOneAndTheSummaryShowsIt) {
  Sandbox box;
  makeSamples(box, "clupack", "clupack");
  makeSamples(box, "uncrunch", "uncrunch");
  putToolsOnPath(box);
  box.setEnv("FAKE_ENCODER_FAIL", "1");
  const RunResult r = box.run("advdata", {"convert"});
  EXPECT_EQ(r.status, 1);
  const std::string summary = r.out.substr(r.out.find("file  "));
  const auto rowOf = [&summary](const std::string& path) {
    const std::string from = summary.substr(summary.find(path));
    return from.substr(0, from.find('\n'));
  };
  EXPECT_EQ(rowOf("clupack/speech.clu").substr(rowOf("clupack/speech.clu").size() - 5), "  255");
  EXPECT_EQ(rowOf("uncrunch/tiles.pak").substr(rowOf("uncrunch/tiles.pak").size() - 3), "  0");
  EXPECT_NE(r.err.find("lame ended with status"), std::string::npos) << r.err;
}

// The summary is the last part of standard output: its header line and
// what follows.
std::string withoutSummary(const std::string& out) { return out.substr(0, out.find("file  ")); }

// On a terminal the tools draw no status line of their own: there is one,
// advdata's, for the whole conversion, and besides it the terminal shows
// what a log gets, in the same order.
TEST(Advdata, ConvertOnATerminalKeepsOneStatusLine) {
  const auto setUp = [](Sandbox& box) {
    makeSamples(box, "clupack", "clupack");
    makeSamples(box, "respack", "respack");
    putToolsOnPath(box);
  };
  Sandbox logged;
  setUp(logged);
  logged.mergeStreams();
  const RunResult file = logged.run("advdata", {"convert"});
  Sandbox shown;
  setUp(shown);
  shown.onTerminal();
  const RunResult terminal = shown.run("advdata", {"convert"});
  EXPECT_EQ(terminal.status, 0);
  const harness::TerminalBytes parts = harness::partTerminalBytes(terminal.out);
  EXPECT_EQ(parts.fault, "");
  ASSERT_FALSE(parts.statusLines.empty()) << terminal.out;
  EXPECT_EQ(parts.statusLines.front(), "0/2 files (0%), 0:00 elapsed");
  for (const std::string& line : parts.statusLines) {
    EXPECT_NE(line.find(" files ("), std::string::npos) << "a status line not advdata's: " << line;
  }
  EXPECT_EQ(withoutSummary(parts.rest), withoutSummary(file.out));
  EXPECT_NE(parts.rest.find("clupack/speech.clu  clupack"), std::string::npos) << parts.rest;
  EXPECT_EQ(shown.read("clupack/speech.cl3"), logged.read("clupack/speech.cl3"));
}

// SIGINT or SIGTERM while a tool's encoder runs: the tool ends and removes
// what it made, no later tool starts, the log goes too, and advdata ends
// with 128 + the signal without a summary.
TEST(Advdata, AnInterruptedConversionEndsTheToolAndLeavesNothing) {
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const bool withLog : {false, true}) {
      const std::string what = "signal " + std::to_string(signal) + (withLog ? ", with a log" : "");
      Sandbox box;
      makeSamples(box, "clupack", "clupack");
      makeSamples(box, "uncrunch", "uncrunch");
      putToolsOnPath(box);
      const auto before = box.files();
      box.setEnv("FAKE_ENCODER_HOLD_AT", "2");
      std::vector<std::string> args = {"convert"};
      if (withLog) args.insert(args.end(), {"--log", "tools.log"});
      harness::RunningTool run = box.start("advdata", args);
      const pid_t encoder = box.waitForHeldEncoder();
      run.signal(signal);
      const RunResult r = run.wait();
      EXPECT_EQ(r.status, 128 + signal) << what << "\n" << r.out << r.err;
      EXPECT_EQ(r.out.find("file  "), std::string::npos) << what << "\n" << r.out;
      EXPECT_FALSE(harness::processExists(encoder)) << what;
      EXPECT_TRUE(box.files() == before) << what << ": " << testing::PrintToString(box.fileNames());
    }
  }
}

}  // namespace

namespace {

struct HintCase {
  std::string tool;
  std::vector<std::string> args;
  std::string hint;  // the last line on standard error
};

// Every tool that reads a file, given a sample of another kind: after its
// own message, one line that names the kind and the command.
TEST(Advdata, EachToolGivenAFileOfAnotherKindHintsAtTheRightTool) {
  Sandbox box;
  makeSamples(box, "clupack", ".");
  makeSamples(box, "macunfold", ".");
  makeSamples(box, "bundlepeek", ".");
  makeSamples(box, "romrip", ".");
  makeSamples(box, "uncrunch", ".");
  box.makeDir("out");
  box.write("anim/x.san", box.read("speech.clu"));
  const std::string cluster = "speech.clu looks like a speech cluster; try: clupack speech.clu\n";
  const std::vector<HintCase> cases = {
      {"clupack", {"Sam & Max Demo Data"},
       "Sam & Max Demo Data looks like a Mac data file; try: macunfold 'Sam & Max Demo Data'\n"},
      {"respack", {"speech.clu"}, cluster},
      {"voicebankpack", {"script.pak"}, "script.pak looks like a crunched file; try: uncrunch script.pak\n"},
      {"tblpack", {"--mp3", "mm.nes"}, "mm.nes looks like a ROM image; try: romrip mm.nes\n"},
      {"reelpack", {"x.san", "anim", "out"}, "anim/x.san looks like a speech cluster; try: cd anim && clupack x.san\n"},
      {"macunfold", {"A_E.PAK"}, "A_E.PAK looks like a game archive; try: bundlepeek A_E.PAK -x\n"},
      {"uncrunch", {"speech.clu"}, cluster},
      {"discrip", {"speech.clu"}, cluster},
      {"romrip", {"speech.clu"}, cluster},
  };
  for (const HintCase& c : cases) {
    const RunResult r = box.run(c.tool, c.args);
    EXPECT_NE(r.status, 0) << c.tool;
    ASSERT_GE(r.err.size(), c.hint.size()) << c.tool << ": " << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.hint.size()), c.hint) << c.tool;
    // The tool's own message stands before it, as without the hint.
    EXPECT_GT(r.out.size() + r.err.size(), c.hint.size()) << c.tool;
  }
  // A file of the tool's own kind, or of none, gets no hint.
  box.write("notes.txt", "plain text\n");
  EXPECT_EQ(box.run("clupack", {"notes.txt"}).err, "");
  EXPECT_EQ(box.run("uncrunch", {"broken.pak"}).err, "");
}

}  // namespace

namespace {

// What bash offers after the words typed so far.
std::string completed(const std::string& words, int current) {
  Sandbox box;
  const std::string script = std::string("source ") + SOURCE_DIR + "/completion/advdata; COMP_WORDS=(" + words +
                             "); COMP_CWORD=" + std::to_string(current) + "; _advdata; echo \"${COMPREPLY[*]}\"";
  return box.runProgramAt("/bin/bash", {"-c", script}, "", false).out;
}

TEST(Advdata, BashCompletesTheSubcommandsAndTheirOptions) {
  EXPECT_EQ(completed("advdata ''", 1), "scan convert --help --version\n");
  EXPECT_EQ(completed("advdata co", 1), "convert\n");
  EXPECT_EQ(completed("advdata scan --", 2), "--json\n");
  EXPECT_EQ(completed("advdata convert --d", 2), "--dry-run\n");
  EXPECT_EQ(completed("advdata convert --v", 2), "--vorbis --verify\n");
}

}  // namespace
