// Outputs put on stable storage before a run ends with status 0.
#include "support/core/disk_flush.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "support/core/diagnostics.h"
#include "support/core/interruption.h"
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

// The write-back started beside the run: copies of the new files'
// descriptors, waiting for the one thread that starts it. The thread is
// woken for a few files at a time, since a wake-up per small file costs the
// run more than the files' write-back saves it. Should it fall behind (a
// slow disk), further files are left to the flush at the end. Never
// destroyed: the thread may still be at work while the process ends.
class WriteBackAhead {
 public:
  void add(FILE* stream) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_ || waiting_.size() >= kMostWaiting) return;
    if (!started_) {
      // The first file's write-back is started here: where the system
      // cannot start one, no thread is made and no descriptor copied.
      started_ = true;
      disabled_ = !platform::startFlushToDisk(fileno(stream)) || !startThread();
      return;
    }
    const int fd = platform::keepAside(fileno(stream));
    if (fd < 0) return;
    waiting_.push_back(fd);
    if (sleeping_ && waiting_.size() >= kWakeAt) {
      sleeping_ = false;
      ready_.notify_one();
    }
  }

  void letGo() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (const int fd : waiting_) platform::closeDescriptor(fd);
    waiting_.clear();
    idle_.wait(lock, [this] { return !busy_; });
  }

 private:
  static constexpr size_t kWakeAt = 8;
  static constexpr size_t kMostWaiting = 64;

  bool startThread() {
    try {
      const InterruptionsBlocked blocked;  // the interruptions stay with the tool's own thread
      std::thread([this] { run(); }).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      while (sleeping_ || waiting_.empty()) {
        if (waiting_.empty()) sleeping_ = true;  // till add() has a few for it
        ready_.wait(lock);
      }
      const int fd = waiting_.front();
      waiting_.pop_front();
      busy_ = true;
      lock.unlock();
      platform::startFlushToDisk(fd);
      platform::closeDescriptor(fd);
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable idle_;
  std::deque<int> waiting_;
  bool sleeping_ = false;
  bool busy_ = false;  // the thread holds a descriptor that is no longer waiting
  bool started_ = false;
  bool disabled_ = false;
};

WriteBackAhead& ahead = *new WriteBackAhead;

}  // namespace

void flushAhead(FILE* stream) { ahead.add(stream); }

void letGoOfFlushAhead() { ahead.letGo(); }

void noteWritten(const std::string& path) {
  const std::lock_guard<std::mutex> lock(guard);
  written[directoryPart(path)].insert(path);
}

bool flushWritten() {
  letGoOfFlushAhead();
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
