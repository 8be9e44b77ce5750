// The extractors ended while they write a member: every file left under a
// member's name is whole, and no temporary file is left. A member whose name
// is free is written without a name until it is whole, so that even SIGKILL,
// which no handler sees, leaves nothing half-made; a member that replaces a
// file is written under a named temporary (as on a file system without
// unnamed files), which the handler of SIGTERM removes, the earlier file
// left as it was.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "faults.h"
#include "mac_data.h"
#include "pak.h"
#include "sandbox.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// Members large enough that each takes a while to write, each of its own
// bytes, so that a member cut short differs from the whole one.
constexpr size_t kMemberSize = 4 << 20;
constexpr int kMembers = 8;

struct Extractor {
  std::string tool;
  std::vector<std::string> args;
  std::string container;
  std::function<std::string()> containerBytes;
  std::function<std::string(int)> savedName;  // the name member i is saved under
};

std::string memberBytes(int i) {
  std::string bytes(kMemberSize, static_cast<char>('a' + i));
  bytes[0] = static_cast<char>('0' + i);
  return bytes;
}

const Extractor kExtractors[] = {
    {"bundlepeek", {"big.pak", "-x"}, "big.pak",
     [] {
       std::vector<PakMember> members;
       for (int i = 0; i < kMembers; ++i) members.push_back({"M" + std::to_string(i), memberBytes(i)});
       return pakArchive(members, PakEnding::Size);
     },
     [](int i) { return "M" + std::to_string(i); }},
    {"macunfold", {"big.mac"}, "big.mac",
     [] {
       std::vector<MacMember> members;
       for (int i = 0; i < kMembers; ++i) members.push_back({"M" + std::to_string(i), memberBytes(i)});
       return macDataFile(members);
     },
     [](int i) { return "m" + std::to_string(i); }},
};

// The files a process has open in `dir` (what their /proc links read).
std::vector<std::string> openIn(pid_t pid, const std::string& dir) {
  std::vector<std::string> open;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = opendir(fds.c_str());
  if (!listing) return open;
  while (const dirent* entry = readdir(listing)) {
    char target[4096];
    const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string link(target, static_cast<size_t>(n));
    if (link.rfind(dir + "/", 0) == 0) open.push_back(link.substr(dir.size() + 1));
  }
  closedir(listing);
  return open;
}

bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// Starts the run and sends `signal` as soon as it holds a member open that
// `beingWritten` recognises; false when the run ended before.
bool interruptWhileWriting(const Sandbox& box, const Extractor& e, int signal,
                           const std::function<bool(const std::string&)>& beingWritten, RunResult& result) {
  harness::RunningTool run = box.start(e.tool, e.args);
  char resolved[4096];
  const std::string dir = realpath(box.dir().c_str(), resolved) ? resolved : box.dir();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool sent = false;
  while (!sent && !ended(run.pid()) && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : openIn(run.pid(), dir)) {
      if (!sent && beingWritten(name)) {
        run.signal(signal);
        sent = true;
      }
    }
  }
  result = run.wait();
  return sent && result.status == 128 + signal;
}

TEST(Extractors, AnExtractionEndedMidMemberLeavesOnlyWholeMembers) {
  struct Mode {
    const char* name;
    bool earlierMembers;  // every member's name holds an earlier file: named temporaries
    int signal;
    // How the member being written shows among the open files: unnamed, a
    // file of the directory that was never linked in ("#<number> (deleted)");
    // named, the run's hidden temporary.
    std::function<bool(const std::string&)> beingWritten;
  };
  const Mode modes[] = {
      {"unnamed files, SIGKILL", false, SIGKILL,
       [](const std::string& name) { return name.find(" (deleted)") != std::string::npos; }},
      {"named temporaries, SIGTERM", true, SIGTERM,
       [](const std::string& name) { return name[0] == '.' && name.find(".part") != std::string::npos; }},
  };
  for (const Extractor& e : kExtractors) {
    const std::string container = e.containerBytes();
    for (const Mode& mode : modes) {
      SCOPED_TRACE(e.tool + ", " + mode.name);
      bool interrupted = false;
      for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
        Sandbox box;
        box.write(e.container, container);
        if (mode.earlierMembers) {
          for (int i = 0; i < kMembers; ++i) box.write(e.savedName(i), "earlier " + std::to_string(i));
        }
        RunResult r;
        interrupted = interruptWhileWriting(box, e, mode.signal, mode.beingWritten, r);
        if (!interrupted) continue;
        faults::Files whole = {{e.container, container}};
        for (int i = 0; i < kMembers; ++i) whole[e.savedName(i)] = memberBytes(i);
        size_t members = 0;
        for (const auto& [name, bytes] : box.files()) {
          const auto expected = whole.find(name);
          const bool earlier =
              mode.earlierMembers && expected != whole.end() && bytes.rfind("earlier ", 0) == 0;
          if (expected == whole.end()) {
            ADD_FAILURE() << "left behind: " << name;
          } else if (earlier) {
            EXPECT_EQ(bytes, "earlier " + name.substr(1)) << name << " is not the earlier file";
          } else if (bytes != expected->second) {
            ADD_FAILURE() << name << " is not whole: " << bytes.size() << " bytes";
          } else {
            members += name != e.container;
          }
        }
        EXPECT_LT(members, static_cast<size_t>(kMembers)) << "the run was ended before its last member";
      }
      EXPECT_TRUE(interrupted) << "no run was seen writing a member";
    }
  }
}

// Written unnamed or, over earlier files, under named temporaries, a whole
// run gives the same members; and neither way leaves a temporary.
TEST(Extractors, NamedTemporariesGiveTheSameMembers) {
  const std::vector<PakMember> pak = {{"ONE", "1"}, {"TWO", std::string(3000, 't')}, {"THREE", "3"}};
  const std::vector<MacMember> mac = {{"ONE", "1"}, {"TWO", std::string(3000, 't')}, {"EMPTY", ""}};
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
    Sandbox box;
    box.write("a.pak", pakArchive(pak, PakEnding::EmptyName));
    box.write("data", macDataFile(mac));
    box.write("TWO", "an earlier TWO");
    box.write("two", "an earlier two");
    if (named) {
      for (const char* name : {"ONE", "THREE", "one", "empty"}) box.write(name, std::string("an earlier ") + name);
    }
    EXPECT_EQ(box.run("bundlepeek", {"a.pak", "-x"}).status, 0);
    EXPECT_EQ(box.run("macunfold", {"data"}).status, 0);
    faults::Files expected = {{"a.pak", pakArchive(pak, PakEnding::EmptyName)}, {"data", macDataFile(mac)}};
    for (const PakMember& m : pak) expected[m.name] = m.data;
    for (const MacMember& m : mac) {
      std::string lower = m.name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      expected[lower] = m.data;
    }
    EXPECT_EQ(faults::differences(expected, box.files()), "");
  }
}

}  // namespace
