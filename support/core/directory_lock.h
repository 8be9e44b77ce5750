// One conversion per directory. A run that writes fixed-name temporary
// files takes the suite's one lock in every directory where it writes them,
// without waiting and before it touches anything there, and keeps those
// files for removal should it be interrupted.
#pragma once

#include <string>
#include <vector>

#include "support/core/interruption.h"

// The lock file's name, the same for every tool of the suite.
constexpr const char* kLockName = "tempfile.lock";

// "<directory>/tempfile.lock" ("tempfile.lock" for "."): no input may be it.
std::string lockPath(const std::string& directory);

class DirectoryLock {
 public:
  // Takes the lock of `directory`. When another run holds it, prints
  // "ERROR: another conversion is running in <directory>!" and ends the run
  // with status 1. Where no lock file can be made (a directory that is not
  // there or cannot be written), the run goes on without one: its first
  // write there fails in the tool's own words.
  DirectoryLock(const std::string& directory, const std::vector<std::string>& temporaries);
  // Removes the lock file, then lets the lock go.
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // One more temporary file, removed should the run be interrupted.
  void addTemporary(const std::string& path);

 private:
  std::string path_;
  int handle_ = -1;
  KeptForRemoval keptLock_;
  std::vector<KeptForRemoval> keptTemporaries_;
};
