// What a run leaves behind when it ends before its time.
//
// The handler reads this state at any moment: fixed tables of atomic values,
// each path a string that stays allocated while the handler could see it.
#include "support/core/interruption.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/core/diagnostics.h"
#include "support/core/platform.h"

namespace {

constexpr size_t kMaxKept = 8192;

struct Kept {
  std::atomic<bool> taken{false};
  std::atomic<int> kind{0};
  std::atomic<char*> path{nullptr};
  std::atomic<char*> restoreTo{nullptr};  // a PutBack's own name
};

Kept kept[kMaxKept];

// Paths forgotten on other threads, freed on the handling thread. Never
// destroyed, so that kept files outliving the end of main can be forgotten.
std::mutex& retiredMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::vector<char*>& retired() {
  static std::vector<char*>* paths = new std::vector<char*>;
  return *paths;
}

void removeKept(Leftover kind) {
  for (Kept& k : kept) {
    const char* path = k.path.load();
    if (!path || k.kind.load() != static_cast<int>(kind)) continue;
    if (kind != Leftover::PutBack) {
      platform::removeInHandler(path);
    } else if (const char* restoreTo = k.restoreTo.load()) {
      platform::renameInHandler(path, restoreTo);  // never removed: it is an earlier output
    }
  }
}

// What an early end leaves as it was before the run, in this order.
void removeLeftovers(bool temporaries) {
  if (temporaries) removeKept(Leftover::Temporary);
  removeKept(Leftover::Incomplete);
  removeKept(Leftover::PutBack);
  removeKept(Leftover::Lock);  // last: another run may begin once it is gone
}

}  // namespace

void removeInterruptedLeftovers() { removeLeftovers(true); }

namespace {

int keep(const std::string& path, Leftover kind, const std::string* restoreTo) {
  platform::installInterruptionHandling();
  char* copy = strdup(path.c_str());
  char* restoreCopy = restoreTo ? strdup(restoreTo->c_str()) : nullptr;
  if (!copy || (restoreTo && !restoreCopy)) fatalError("no memory to keep the name %s", path.c_str());
  for (size_t i = 0; i < kMaxKept; ++i) {
    bool expected = false;
    if (kept[i].taken.compare_exchange_strong(expected, true)) {
      kept[i].kind.store(static_cast<int>(kind));
      kept[i].restoreTo.store(restoreCopy);
      kept[i].path.store(copy);
      return static_cast<int>(i);
    }
  }
  std::free(copy);
  std::free(restoreCopy);
  fatalError("more than %zu files to remove should the run be interrupted", kMaxKept);
}

}  // namespace

int keepForRemoval(const std::string& path, Leftover kind) { return keep(path, kind, nullptr); }

int keepToPutBack(const std::string& aside, const std::string& path) { return keep(aside, Leftover::PutBack, &path); }

void forgetRemoval(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= kMaxKept) return;
  Kept& k = kept[handle];
  char* path = k.path.exchange(nullptr);
  char* restoreTo = k.restoreTo.exchange(nullptr);
  k.taken.store(false);
  if (!path) return;
  // The handler runs on the handling thread only, so it cannot be reading
  // a path while that thread frees it.
  const std::lock_guard<std::mutex> lock(retiredMutex());
  retired().push_back(path);
  if (restoreTo) retired().push_back(restoreTo);
  if (platform::onHandlingThread()) {
    for (char* old : retired()) std::free(old);
    retired().clear();
  }
}

void removeLeftoversAtEnd(bool failed) { removeLeftovers(failed); }

InterruptionsBlocked::InterruptionsBlocked() { platform::blockInterruptions(saved_); }

InterruptionsBlocked::~InterruptionsBlocked() { platform::restoreInterruptions(saved_); }
