// The free-space check of a run whose output sizes are known before it starts.
#include "support/core/free_space.h"

#include <algorithm>
#include <cinttypes>

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"

namespace {

uint64_t saturatedSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

SpaceNeed::Filesystem& SpaceNeed::filesystemOf(const std::string& path) {
  const std::string directory = directoryPart(path);
  auto known = devices_.find(directory);
  if (known == devices_.end()) {
    known = devices_.emplace(directory, platform::fileInfo(directory).device).first;
  }
  Filesystem& filesystem = filesystems_[known->second];
  if (filesystem.directory.empty()) filesystem.directory = directory;
  return filesystem;
}

uint64_t SpaceNeed::replaceStanding(const std::string& path, uint64_t bytes) {
  const auto known = standing_.find(path);
  uint64_t before = 0;
  if (known != standing_.end()) {
    before = known->second;
  } else {
    const platform::FileInfo info = platform::fileInfo(path);
    if (info.kind == platform::FileKind::Regular) before = info.size;
  }
  standing_[path] = bytes;
  return before;
}

void SpaceNeed::Filesystem::hold(uint64_t bytes) {
  const uint64_t held = saturatedSum(written, bytes);
  if (held > freed) most = std::max(most, held - freed);
}

void SpaceNeed::grow(const std::string& path, uint64_t bytes) {
  Filesystem& filesystem = filesystemOf(path);
  filesystem.hold(bytes);
  filesystem.written = saturatedSum(filesystem.written, bytes);
}

void SpaceNeed::output(const std::string& path, uint64_t bytes) {
  grow(path, bytes);  // the new file beside the old one
  filesystemOf(path).freed = saturatedSum(filesystemOf(path).freed, replaceStanding(path, bytes));
}

void SpaceNeed::scratch(const std::string& path, uint64_t bytes) {
  removed(path);
  replaceStanding(path, bytes);
  grow(path, bytes);
}

void SpaceNeed::removed(const std::string& path) {
  Filesystem& filesystem = filesystemOf(path);
  filesystem.freed = saturatedSum(filesystem.freed, replaceStanding(path, 0));
}

void SpaceNeed::check() const {
  for (const auto& [device, filesystem] : filesystems_) {
    uint64_t free = 0;
    if (!platform::freeSpace(filesystem.directory, free) || filesystem.most <= free) continue;
    const std::string named = platform::resolvedPath(filesystem.directory);
    fatalError("%s has %" PRIu64 " bytes free; this run needs at least %" PRIu64,
               named.empty() ? filesystem.directory.c_str() : named.c_str(), free, filesystem.most);
  }
}
