// The files a run writes: outputs whole or not at all, and temporary files.
#include "support/core/written_file.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/disk_flush.h"
#include "support/core/hidden_names.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"

namespace {

// What stands under a name, following a link.
struct Standing {
  std::string target;  // the name the new file takes
  platform::FileInfo info;
};

// A link that leads to a file stands for that file; a dangling link is
// replaced itself.
Standing standingAt(const std::string& path) {
  Standing s{path, platform::standingInfo(path)};
  if (s.info.isLink && s.info.exists()) {
    const std::string resolved = platform::resolvedPath(path);
    if (!resolved.empty()) s.target = resolved;
  }
  return s;
}

// The temporary is created exclusively under a hidden name of this run's
// own, and kept for removal before it is made, so that no moment leaves it
// behind; what ended runs left for the same target goes first.
FILE* createTemporary(const std::string& target, const platform::FileInfo* modeOf, std::string& name,
                      KeptForRemoval& kept) {
  clearWhatEndedRunsLeft(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = hiddenNameBeside(target, ".part");
    kept = KeptForRemoval(name, Leftover::Incomplete);
    FILE* stream = platform::createNew(name, modeOf);
    if (stream) return stream;
    const int error = errno;
    kept.forget();
    if (error != EEXIST) {
      name.clear();
      errno = error;
      return nullptr;
    }
  }
  name.clear();
  return nullptr;
}

// The scratch files this run made, by name. Writing over the very file in
// place costs less than making a new one for every sound (removing a file
// frees its blocks only to take new ones), so one stays in use for as long
// as it stands under its name alone; nothing else is ever written in place.
// Never destroyed: a run may still make a scratch file while it ends.
std::mutex& madeMutex = *new std::mutex;
std::map<std::string, platform::FileInfo>& madeFiles = *new std::map<std::string, platform::FileInfo>;

std::optional<platform::FileInfo> madeScratch(const std::string& path) {
  const std::lock_guard<std::mutex> lock(madeMutex);
  const auto found = madeFiles.find(path);
  if (found == madeFiles.end()) return std::nullopt;
  return found->second;
}

void rememberScratch(const std::string& path, const platform::FileInfo& info) {
  const std::lock_guard<std::mutex> lock(madeMutex);
  madeFiles[path] = info;
}

}  // namespace

// Nothing stands under the name, not even a link that leads nowhere.
bool nameIsFree(const platform::FileInfo& standing) { return !standing.exists() && !standing.isLink; }

WrittenFile WrittenFile::output(const std::string& path, const FailureForm* form) {
  const Standing standing = standingAt(path);
  return replacing(path, standing.target, standing.info.exists() ? &standing.info : nullptr,
                   nameIsFree(standing.info), form);
}

WrittenFile WrittenFile::replacing(const std::string& path, const std::string& target,
                                   const platform::FileInfo* existing, bool free, const FailureForm* form) {
  WrittenFile file;
  file.path_ = path;
  file.form_ = form;
  file.target_ = target;
  const platform::FileKind kind = existing ? existing->kind : platform::FileKind::Missing;
  if (kind == platform::FileKind::Directory) {
    file.fail(form ? form->cannotOpen : nullptr, EISDIR);
    return file;
  }
  if (kind == platform::FileKind::Other) {
    // A device or a pipe: nothing under a name to keep.
    file.stream_ = platform::openDevice(target, existing->isPipe);
    file.device_ = true;
  } else {
    if (free) {
      // Named once whole, so that a run that ends before leaves nothing. An
      // earlier file that an ended run put back here meanwhile is replaced
      // by commit().
      clearWhatEndedRunsLeft(target);
      file.stream_ = platform::createUnnamed(directoryPart(target));
      file.unnamed_ = file.stream_ != nullptr;
    }
    if (!file.unnamed_) {
      file.stream_ = createTemporary(target, existing, file.temporary_, file.kept_);
      file.replaces_ = existing != nullptr;
    }
  }
  file.opened();
  return file;
}

WrittenFile WrittenFile::member(const std::string& path, const platform::FileInfo& container) {
  const Standing standing = standingAt(path);
  WrittenFile file;
  file.path_ = path;
  file.target_ = standing.target;
  if (standing.info.sameFile(container)) {
    file.status_ = IsInput;
    return file;
  }
  if (standing.info.exists() && standing.info.kind != platform::FileKind::Regular) {
    // What opening it for writing says: a directory, or a pipe without a
    // reader, cannot be opened; what can is still no file to replace.
    file.error_ = platform::probeWrite(standing.target);
    if (file.error_ == 0) file.status_ = NotRegular;
    return file;
  }
  // A member is written in one piece: unbuffered, that is one write.
  file = replacing(path, standing.target, standing.info.exists() ? &standing.info : nullptr,
                   nameIsFree(standing.info), nullptr);
  if (file.stream_) setvbuf(file.stream_, nullptr, _IONBF, 0);
  return file;
}

WrittenFile WrittenFile::scratch(const std::string& path, const FailureForm* form) {
  WrittenFile file;
  file.path_ = path;
  file.target_ = path;
  file.form_ = form;
  const std::optional<platform::FileInfo> made = madeScratch(path);
  file.stream_ = platform::openScratch(path, made ? &*made : nullptr, file.cutAtCommit_);
  if (file.stream_ && !file.cutAtCommit_) rememberScratch(path, platform::streamInfo(file.stream_));
  file.opened();
  return file;
}

WrittenFile WrittenFile::besideOutput(const std::string& target, const FailureForm* form) {
  WrittenFile file;
  file.path_ = target;
  file.form_ = form;
  file.keptAtCommit_ = true;
  file.stream_ = createTemporary(target, nullptr, file.temporary_, file.kept_);
  file.opened();
  return file;
}

// The stream is made: open. Else the failure to create the file, errno
// telling why.
void WrittenFile::opened() {
  if (!stream_) {
    fail(form_ ? form_->cannotOpen : nullptr, errno);
    return;
  }
  takeFailedWrite(stream_);  // what a closed stream of the same address left
  status_ = Open;
}

WrittenFile::~WrittenFile() { abandon(); }

WrittenFile::WrittenFile(WrittenFile&& other) noexcept { *this = std::move(other); }

WrittenFile& WrittenFile::operator=(WrittenFile&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    stream_ = std::exchange(other.stream_, nullptr);
    form_ = other.form_;
    status_ = std::exchange(other.status_, CannotCreate);
    error_ = other.error_;
    kept_ = std::move(other.kept_);
    cutAtCommit_ = other.cutAtCommit_;
    keptAtCommit_ = other.keptAtCommit_;
    replaces_ = other.replaces_;
    unnamed_ = other.unnamed_;
    device_ = other.device_;
  }
  return *this;
}

void WrittenFile::abandon() {
  if (stream_) {
    takeFailedWrite(stream_);
    std::fclose(stream_);
  }
  stream_ = nullptr;
  if (!temporary_.empty()) platform::removeFile(temporary_);
  temporary_.clear();
  kept_.forget();
  status_ = CannotCreate;
}

bool WrittenFile::fail(const char* format, int error) {
  abandon();
  error_ = error;
  if (format) failIn(*form_, format, path_, error);
  errno = error;
  return false;
}

bool WrittenFile::commit() {
  const char* cannotWrite = form_ ? form_->cannotWrite : nullptr;
  if (!stream_) return fail(cannotWrite, EBADF);
  bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
  int error = errno;
  // A write that failed before now says why itself.
  if (const int noted = takeFailedWrite(stream_); noted != 0 && !written) error = noted;
  if (written && cutAtCommit_) {
    written = platform::cutToPosition(stream_);
    error = errno;
  }
  // The data of a file that takes an earlier one's place is on disk before
  // the rename, so that no crash leaves the name without either. A new file
  // waits for the flush at the end of the run.
  if (written && replaces_ && !temporary_.empty()) {
    written = platform::flushToDisk(stream_);
    error = errno;
  }
  // A new file's write-back starts now, beside the rest of the run, rather
  // than all at once in the flush at its end.
  if (written && !replaces_ && !keptAtCommit_ && (unnamed_ || !temporary_.empty())) {
    flushAhead(stream_);
  }
  // An unnamed file takes its name while it is still open; should the close
  // then fail, the name goes again.
  bool named = false;
  if (written && unnamed_) {
    written = nameUnnamed();
    error = errno;
    named = written && temporary_.empty();
  }
  const bool regular = !device_ || platform::streamInfo(stream_).kind == platform::FileKind::Regular;
  FILE* stream = std::exchange(stream_, nullptr);
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
    if (named) platform::removeFile(target_);
  }
  if (written && keptAtCommit_) return true;
  if (written && !temporary_.empty()) {
    written = platform::replaceFile(temporary_, target_);
    error = errno;
    if (written) temporary_.clear();
  }
  if (!written) return fail(cannotWrite, error);
  kept_.forget();
  if (regular) noteWritten(target_);
  return true;
}

// Where a file has come to stand under the name since the unnamed one was
// made, the unnamed one is linked in under a temporary name and renamed
// over it, as any output that replaces a file is.
bool WrittenFile::nameUnnamed() {
  if (platform::nameUnnamed(stream_, target_)) return true;
  for (int attempt = 0; attempt < 100 && errno == EEXIST; ++attempt) {
    const std::string name = hiddenNameBeside(target_, ".part");
    kept_ = KeptForRemoval(name, Leftover::Incomplete);
    if (platform::nameUnnamed(stream_, name)) {
      temporary_ = name;
      replaces_ = true;
      return platform::flushToDisk(stream_);
    }
    const int error = errno;
    kept_.forget();
    errno = error;
  }
  return false;
}

// The earlier file is kept to be put back before it is moved, and what the
// program writes is kept for removal only once the earlier file is out of
// its way: an interruption at any moment leaves the earlier file in place.
ProgramOutput::ProgramOutput(const std::string& path) : path_(path) {
  clearWhatEndedRunsLeft(path);
  const platform::FileInfo standing = platform::standingInfo(path);
  if (standing.isLink || (standing.exists() && standing.kind != platform::FileKind::Directory)) {
    for (int attempt = 0; attempt < 100 && aside_.empty(); ++attempt) {
      const std::string aside = hiddenNameBeside(path, ".kept");
      earlier_ = KeptForRemoval(aside, path);
      if (platform::moveAside(path, aside)) {
        aside_ = aside;
      } else {
        earlier_.forget();
        if (errno != EEXIST) break;  // left in place: the program writes over it, as without this
      }
    }
  }
  written_ = KeptForRemoval(path, Leftover::Incomplete);
}

ProgramOutput::~ProgramOutput() {
  if (accepted_) return;
  written_.forget();
  if (!aside_.empty()) {
    platform::replaceFile(aside_, path_);
  } else {
    platform::removeFile(path_);
  }
  earlier_.forget();
}

void ProgramOutput::accept() {
  written_.forget();
  if (!aside_.empty()) {
    platform::flushPathToDisk(path_);
    platform::removeFile(aside_);
  }
  noteWritten(path_);
  earlier_.forget();
  accepted_ = true;
}
