// One conversion per directory: the suite's lock, taken without waiting.
#include "support/core/directory_lock.h"

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"

std::string lockPath(const std::string& directory) {
  return directory == "." ? kLockName : pathIn(directory, kLockName);
}

DirectoryLock::DirectoryLock(const std::string& directory, const std::vector<std::string>& temporaries)
    : path_(lockPath(directory)) {
  const InterruptionsBlocked untilKept;  // a lock file made is one kept for removal
  switch (platform::takeLock(path_, handle_)) {
    case platform::LockResult::Held: {
      const std::string resolved = platform::resolvedPath(directory);
      fatalError("another conversion is running in %s", resolved.empty() ? directory.c_str() : resolved.c_str());
    }
    case platform::LockResult::Taken:
      keptLock_ = KeptForRemoval(path_, Leftover::Lock);
      break;
    case platform::LockResult::Unavailable:
      handle_ = -1;
      break;
  }
  for (const std::string& temporary : temporaries) addTemporary(temporary);
}

DirectoryLock::~DirectoryLock() {
  keptTemporaries_.clear();
  if (handle_ < 0) return;
  keptLock_.forget();
  platform::releaseLock(handle_, path_);
}

void DirectoryLock::addTemporary(const std::string& path) {
  keptTemporaries_.emplace_back(path, Leftover::Temporary);
}
