// Outputs put on stable storage before a run ends with status 0.
#include "support/core/disk_flush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"

namespace {

std::mutex guard;
std::map<std::string, std::set<std::string>> written;  // the noted files, by directory

// One sync of the filesystem that holds `fd`: ENOSYS where there is none.
int syncFilesystem(int fd) {
#ifdef __linux__
  return syncfs(fd) == 0 ? 0 : errno;
#else
  (void)fd;
  return ENOSYS;
#endif
}

// Flushes the file or directory at `path`; one that has gone since (a
// temporary file removed at the end) or cannot be flushed (a device) is no
// failure.
int flushPath(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  const int error = fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  close(fd);
  return error;
}

bool report(const std::string& directory, int error) {
  printToStderr("ERROR: the files written in %s could not be flushed to disk: %s!\n", directory.c_str(),
                std::strerror(error));
  return false;
}

}  // namespace

void noteWritten(const std::string& path) {
  const std::lock_guard<std::mutex> lock(guard);
  written[directoryPart(path)].insert(path);
}

bool flushFile(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

bool flushWritten() {
  const std::lock_guard<std::mutex> lock(guard);
  std::set<dev_t> synced;
  for (const auto& [directory, files] : written) {
    struct stat info {};
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;  // removed since, with what it held
    if (fd < 0 || fstat(fd, &info) != 0) {
      const int error = errno;
      if (fd >= 0) close(fd);
      return report(directory, error);
    }
    int error = synced.count(info.st_dev) ? 0 : syncFilesystem(fd);
    if (error == 0) {
      synced.insert(info.st_dev);
    } else if (error == ENOSYS) {
      error = 0;
      for (const std::string& file : files) {
        if (error == 0) error = flushPath(file);
      }
      if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
    }
    close(fd);
    if (error != 0) return report(directory, error);
  }
  written.clear();
  return true;
}
