// The hidden names beside a written file, and what ended runs left under them.
#include "support/core/hidden_names.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "support/core/pathname.h"
#include "support/core/platform.h"

namespace {

// Hidden names stay within the longest file name, whatever the target's.
constexpr size_t kLongestNamePart = 200;

bool allDigits(const std::string& text) {
  return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A hidden name of another run, taken apart.
struct HiddenName {
  std::string entry;  // the name in the directory
  unsigned long process = 0;
  bool kept = false;  // an earlier file kept aside, not a temporary
};

// The target's name part (as cut to the longest name) that `entry` was made
// for, read from the right, since that name may hold '-' and digits itself.
bool takeApart(const std::string& entry, std::string& targetName, HiddenName& hidden) {
  const size_t dot = entry.rfind('.');
  if (entry.size() < 2 || entry[0] != '.' || dot == 0) return false;
  const std::string suffix = entry.substr(dot);
  if (suffix != ".part" && suffix != ".kept") return false;
  const std::string stem = entry.substr(1, dot - 1);
  const size_t count = stem.rfind('-');
  if (count == std::string::npos || count == 0 || !allDigits(stem.substr(count + 1))) return false;
  const size_t process = stem.rfind('-', count - 1);
  if (process == std::string::npos || process == 0) return false;
  const std::string number = stem.substr(process + 1, count - process - 1);
  if (!allDigits(number)) return false;
  targetName = stem.substr(0, process);
  hidden = HiddenName{entry, std::stoul(number), suffix == ".kept"};
  return true;
}

// The hidden names of other runs, by directory, then by the target name
// they were made for; each list taken out once its target is written.
// Never destroyed: a run may still write while it ends.
std::mutex& foundMutex = *new std::mutex;
std::map<std::string, std::map<std::string, std::vector<HiddenName>>>& found =
    *new std::map<std::string, std::map<std::string, std::vector<HiddenName>>>;

std::vector<HiddenName> takeFound(const std::string& directory, const std::string& targetName) {
  const std::lock_guard<std::mutex> lock(foundMutex);
  const auto [inDirectory, first] = found.try_emplace(directory);
  if (first) {
    const unsigned long self = platform::processId();
    for (const std::string& entry : platform::directoryNames(directory)) {
      std::string name;
      HiddenName hidden;
      if (takeApart(entry, name, hidden) && hidden.process != self) inDirectory->second[name].push_back(hidden);
    }
  }
  const auto names = inDirectory->second.find(targetName);
  if (names == inDirectory->second.end()) return {};
  std::vector<HiddenName> taken = std::move(names->second);
  inDirectory->second.erase(names);
  return taken;
}

}  // namespace

std::string hiddenNameBeside(const std::string& target, const char* suffix) {
  static std::atomic<unsigned long> count{0};
  static const std::string process = std::to_string(platform::processId());
  std::string name = ".";
  name += namePart(target).substr(0, kLongestNamePart);
  name += "-" + process + "-" + std::to_string(++count) + suffix;
  return pathIn(directoryPart(target), name);
}

void clearWhatEndedRunsLeft(const std::string& target) {
  const std::string directory = directoryPart(target);
  bool putBack = false;
  for (const HiddenName& hidden : takeFound(directory, namePart(target).substr(0, kLongestNamePart))) {
    if (platform::processRuns(hidden.process)) continue;
    const std::string path = pathIn(directory, hidden.entry);
    if (!hidden.kept) {
      platform::removeFile(path);
    } else if (!putBack) {
      putBack = platform::replaceFile(path, target);
    }
  }
}
