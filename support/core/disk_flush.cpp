// Outputs put on stable storage before a run ends with status 0.
#include "support/core/disk_flush.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"

namespace {

std::mutex guard;
std::map<std::string, std::set<std::string>> written;  // the noted files, by directory

bool report(const std::string& directory, int error) {
  printToStderr("ERROR: the files written in %s could not be flushed to disk: %s!\n", directory.c_str(),
                std::strerror(error));
  return false;
}

// Each file, then the directory; a file that has gone since (a temporary
// file removed at the end) has nothing to flush.
int flushOneByOne(const std::string& directory, const std::set<std::string>& files) {
  for (const std::string& file : files) {
    const int error = platform::flushPathToDisk(file);
    if (error != 0 && error != ENOENT) return error;
  }
  return platform::flushPathToDisk(directory);
}

}  // namespace

void noteWritten(const std::string& path) {
  const std::lock_guard<std::mutex> lock(guard);
  written[directoryPart(path)].insert(path);
}

bool flushWritten() {
  const std::lock_guard<std::mutex> lock(guard);
  std::set<uint64_t> synced;  // the filesystems flushed whole
  for (const auto& [directory, files] : written) {
    const platform::FileInfo info = platform::fileInfo(directory);
    if (!info.exists() || synced.count(info.device)) continue;  // a directory removed since, with what it held
    int error = platform::flushFilesystem(directory);
    if (error == 0) synced.insert(info.device);
    if (error == ENOSYS) error = flushOneByOne(directory, files);
    if (error != 0) return report(directory, error);
  }
  written.clear();
  return true;
}
