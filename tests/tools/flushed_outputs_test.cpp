// Status 0 means the outputs are on disk: the calls that put files in place
// and flush them, traced with strace. A file that takes an earlier one's
// place is flushed before the earlier one goes; a new file (linked in once
// whole, where it was made without a name) waits for the one flush of the
// filesystem after the last output is in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "crunch.h"
#include "mac_data.h"
#include "pak.h"
#include "sandbox.h"
#include "speech_cluster.h"
#include "wave.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// One traced call: what it did and the file names it took, as the last
// parts of their paths (a temporary's name is unique to its run).
struct Call {
  std::string what;  // "flush", "syncfs", "rename", "link", "unlink"
  std::string from;
  std::string to;
};

std::string lastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<Call> parseTrace(const std::string& file) {
  static const std::regex flush(R"re((?:fsync|fdatasync)\(\d+<([^>]*)>\) = 0)re");
  static const std::regex syncfs(R"re(syncfs\(\d+<([^>]*)>\) = 0)re");
  static const std::regex rename(R"re(rename(?:at2?)?\((?:[^,]*, )?"([^"]*)", (?:[^,]*, )?"([^"]*)".*= 0)re");
  static const std::regex link(R"re(\blinkat\([^,]*, "[^"]*", [^,]*, "([^"]*)".*= 0)re");
  static const std::regex unlink(R"re(unlink(?:at)?\((?:[^,]*, )?"([^"]*)".*= 0)re");
  std::vector<Call> calls;
  std::ifstream in(file);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, flush)) {
      calls.push_back({"flush", lastPart(m[1]), ""});
    } else if (std::regex_search(line, m, syncfs)) {
      calls.push_back({"syncfs", m[1], ""});
    } else if (std::regex_search(line, m, rename)) {
      calls.push_back({"rename", lastPart(m[1]), lastPart(m[2])});
    } else if (std::regex_search(line, m, link)) {
      calls.push_back({"link", "", lastPart(m[1])});
    } else if (std::regex_search(line, m, unlink)) {
      calls.push_back({"unlink", lastPart(m[1]), ""});
    }
  }
  return calls;
}

bool flushedBefore(const std::vector<Call>& calls, size_t before, const std::string& name) {
  for (size_t k = 0; k < before; ++k) {
    if (calls[k].what == "flush" && calls[k].from == name) return true;
  }
  return false;
}

// Runs the tool under strace; empty when tracing is not possible here.
std::vector<Call> tracedRun(Sandbox& box, const std::string& tool, const std::vector<std::string>& args,
                            RunResult& result) {
  const std::string trace = box.controlDir() + "/trace";
  std::vector<std::string> straced = {"-f", "-y", "-qq", "-o", trace,
                                      "-e", "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,linkat,unlink,unlinkat",
                                      harness::toolPath(tool)};
  straced.insert(straced.end(), args.begin(), args.end());
  result = box.runProgramAt("/usr/bin/strace", straced, "", true);
  return parseTrace(trace);
}

bool canTrace() {
  if (access("/usr/bin/strace", X_OK) != 0) return false;
  Sandbox box;
  return box.runProgramAt("/usr/bin/strace", {"-qq", "-o", "/dev/null", "/bin/true"}, "", false).status == 0;
}

TEST(FlushedOutputs, ReplacedFilesAreFlushedBeforeTheyGoAndTheFilesystemBeforeStatusZero) {
  if (!canTrace()) GTEST_SKIP() << "strace is missing or cannot trace here (ptrace refused)";
  struct Case {
    std::string tool;
    std::vector<std::string> args;
    std::function<void(Sandbox&)> prepare;
    std::vector<std::string> outputs;  // as renamed into place or written by an encoder
  };
  const Case cases[] = {
      {"bundlepeek", {"a.pak", "-x"},
       [](Sandbox& b) { b.write("a.pak", pakArchive({{"ONE", "1"}, {"TWO", "22"}}, PakEnding::EmptyName)); },
       {"ONE", "TWO"}},
      {"macunfold", {"data"}, [](Sandbox& b) { b.write("data", macDataFile({{"A", "a"}, {"B", "bb"}})); },
       {"a", "b"}},
      {"uncrunch", {"x"}, [](Sandbox& b) { b.write("x", crunch("uncrunched bytes")); }, {"x.out"}},
      // a cluster put in place by the tool, a music track written by the encoder
      {"duetpack", {},
       [](Sandbox& b) {
         b.write("SPEECH/SPEECH1.CLU", speech::cluster({speech::packed(2, {1, 7})}));
         b.write("MUSIC/1M2.WAV", monoWave16({1, 2, 3}));
       },
       {"SPEECH1.CL3", "1M2.MP3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    Sandbox box;
    box.setEnv("ASAN_OPTIONS", "exitcode=99:abort_on_error=0:detect_leaks=0");  // LeakSanitizer cannot run traced
    c.prepare(box);
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(replacing ? "second run, replacing the outputs" : "first run, new outputs");
      RunResult r;
      const std::vector<Call> calls = tracedRun(box, c.tool, c.args, r);
      ASSERT_EQ(r.status, 0) << r.err;
      size_t lastPlaced = 0;
      for (const std::string& output : c.outputs) {
        bool placed = false;
        for (size_t k = 0; k < calls.size(); ++k) {
          const Call& call = calls[k];
          if (call.what == "link" && call.to == output) {
            // a new file, made without a name, takes its name
            placed = true;
            lastPlaced = std::max(lastPlaced, k);
            EXPECT_FALSE(replacing) << output;
          } else if (call.what == "rename" && call.to == output) {
            // the tool's own temporary takes the name
            placed = true;
            lastPlaced = std::max(lastPlaced, k);
            EXPECT_EQ(flushedBefore(calls, k, call.from), replacing) << output;
          } else if (call.what == "unlink" && call.from.find("." + output + "-") == 0) {
            // the earlier file, moved aside while the encoder wrote the new one
            placed = true;
            lastPlaced = std::max(lastPlaced, k);
            EXPECT_TRUE(replacing) << output;
            EXPECT_TRUE(flushedBefore(calls, k, output)) << output;
          } else if (call.what == "flush" && call.from == output && !replacing) {
            ADD_FAILURE() << output << ": a new file is flushed on its own";
          }
        }
        EXPECT_TRUE(placed || !replacing) << output << " was not replaced";
      }
      size_t syncs = 0;
      for (size_t k = lastPlaced; k < calls.size(); ++k) syncs += calls[k].what == "syncfs";
      EXPECT_EQ(syncs, 1u) << "one flush of the filesystem after the outputs are in place";
    }
  }
}

// A run that fails does not wait for the disk.
TEST(FlushedOutputs, AFailedRunIsNotFlushed) {
  if (!canTrace()) GTEST_SKIP() << "strace is missing or cannot trace here (ptrace refused)";
  Sandbox box;
  box.setEnv("ASAN_OPTIONS", "exitcode=99:abort_on_error=0:detect_leaks=0");
  box.write("a.pak", pakArchive({{"ONE", "1"}, {"..", "up"}}, PakEnding::EmptyName));
  RunResult r;
  const std::vector<Call> calls = tracedRun(box, "bundlepeek", {"a.pak", "-x"}, r);
  EXPECT_EQ(r.status, 1);
  for (const Call& call : calls) EXPECT_NE(call.what, "syncfs");
}

}  // namespace
