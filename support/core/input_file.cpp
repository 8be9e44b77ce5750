// Input files: opened without waiting, refused unless they are regular
// files, and watched as they are read.
#include "support/core/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "support/core/diagnostics.h"
#include "support/core/platform.h"

namespace {

// The open inputs, so that a short read of any of their streams can be
// told from the end of the file.
struct Watched {
  FILE* stream;
  std::string path;
  // Size at the open, the baseline that checkShortRead compares against.
  uint64_t size;
};

// Never destroyed, so that inputs outliving the end of main can still close.
std::mutex& watchedMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
// Callers hold watchedMutex() for as long as they use the list, since an open on another thread
// can reallocate it.
std::vector<Watched>& watched() {
  static std::vector<Watched>* inputs = new std::vector<Watched>;
  return *inputs;
}

void watch(FILE* stream, const std::string& path, uint64_t size) {
  const std::lock_guard<std::mutex> lock(watchedMutex());
  watched().push_back(Watched{stream, path, size});
}

void unwatch(FILE* stream) {
  const std::lock_guard<std::mutex> lock(watchedMutex());
  std::vector<Watched>& inputs = watched();
  inputs.erase(std::remove_if(inputs.begin(), inputs.end(), [stream](const Watched& w) { return w.stream == stream; }),
               inputs.end());
}

// Copies the entry out, so that the caller can go on using it after the lock is released.
bool findWatched(FILE* stream, Watched& found) {
  const std::lock_guard<std::mutex> lock(watchedMutex());
  for (const Watched& w : watched()) {
    if (w.stream == stream) {
      found = w;
      return true;
    }
  }
  return false;
}

}  // namespace

InputFile::InputFile(const std::string& path, const FailureForm* form, Irregular irregular) : path_(path) {
  stream_ = platform::openInput(path, identity_);
  // No stream but an existing identity means that openInput found something other than a regular
  // file and closed it again.
  if (!stream_ && identity_.exists()) {
    status_ = NotRegular;
    if (irregular == Irregular::Refuse) fatalError("%s is not a regular file", path.c_str());
    return;
  }
  if (!stream_) {
    error_ = errno;
    if (form) failIn(*form, form->cannotOpen, path, error_);
    return;
  }
  status_ = Open;
  // Registered only once open, so a failed open leaves nothing to unwatch.
  watch(stream_, path_, size());
}

InputFile::~InputFile() { close(); }

InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    // The watched entry is keyed by the stream pointer, so it stays valid without being registered
    // again; the emptied source then closes nothing.
    stream_ = std::exchange(other.stream_, nullptr);
    identity_ = other.identity_;
    status_ = std::exchange(other.status_, CannotOpen);
    error_ = other.error_;
  }
  return *this;
}

void InputFile::close() {
  if (!stream_) return;
  // Unwatched before fclose: once closed, the pointer may be given to a new stream on another
  // thread, whose entry would then be erased instead.
  unwatch(stream_);
  std::fclose(stream_);
  stream_ = nullptr;
  status_ = CannotOpen;
}

void checkShortRead(FILE* stream, int64_t reachedAt) {
  Watched input;
  if (!findWatched(stream, input)) return;
  if (std::ferror(stream)) {
    fatalError("failed check: %s can be read (%s)", input.path.c_str(), std::strerror(errno));
  }
  const platform::FileInfo now = platform::streamInfo(stream);
  const int64_t position = reachedAt >= 0 ? reachedAt : static_cast<int64_t>(ftello(stream));
  // With 100 bytes at the open, a read that stops at 60 counts as shrunk even if the file has
  // grown back since; a stop at 100, with the size still at least 100, is a true end. When ftello
  // fails, its -1 leaves only the size to judge by.
  const bool shrank = (now.exists() && now.size < input.size) ||
                      (position >= 0 && static_cast<uint64_t>(position) < input.size);
  if (shrank) {
    fatalError("failed check: %s keeps the %llu bytes it had when it was opened", input.path.c_str(),
               static_cast<unsigned long long>(input.size));
  }
}

size_t readBytes(FILE* from, void* into, size_t count) {
  const size_t got = std::fread(into, 1, count, from);
  if (got < count) checkShortRead(from);
  return got;
}
