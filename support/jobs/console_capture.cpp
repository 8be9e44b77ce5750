// The console of encoder jobs run side by side.
#include "support/jobs/console_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"

namespace {

// A descriptor kept aside, not passed on to the programs.
int keepAside(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void restore(int saved, int fd) {
  if (saved >= 0) {
    dup2(saved, fd);
  } else {
    close(fd);
  }
}

bool sameOpenFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// An unnamed file that the programs do not inherit unless it is given to
// them: in memory where the system offers that, since it is emptied for
// every job.
FILE* captureFile() {
  FILE* file = nullptr;
  const int fd = memfd_create("encoder console", MFD_CLOEXEC);
  if (fd >= 0 && !(file = fdopen(fd, "w+"))) close(fd);
  if (!file) file = std::tmpfile();
  if (!file) {
    fatalError("cannot create a file for the console output of an encoder job");
  }
  fcntl(fileno(file), F_SETFD, FD_CLOEXEC);
  return file;
}

// Most captures stay empty (silent encoders): those need no cut.
void empty(FILE* file) {
  std::fflush(file);
  if (lseek(fileno(file), 0, SEEK_END) == 0) {
    return;
  }
  std::rewind(file);
  if (ftruncate(fileno(file), 0) != 0) {
    fatalError("cannot empty the console capture of an encoder job");
  }
}

void replayTo(FILE* capture, FILE* console) {
  std::fflush(stdout);
  std::rewind(capture);
  copyToEnd(capture, console);
  std::fflush(console);
}

std::string contents(FILE* capture) {
  std::rewind(capture);
  std::string text;
  char piece[4096];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, capture)) > 0;) text.append(piece, got);
  return text;
}

void show(const std::string& text, FILE* console) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

}  // namespace

ConsoleCapture::ConsoleCapture() : savedOut_(keepAside(1)), savedErr_(keepAside(2)) {
  // On a terminal the tool's own lines go out one by one, and a message on
  // standard error follows the line printed before it. Captured, standard
  // output would otherwise be buffered whole, and a job's replay would show
  // the message first.
  if (isatty(savedOut_)) {
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  }
  merged_ = sameOpenFile(savedOut_, savedErr_);
}

ConsoleCapture::~ConsoleCapture() {
  if (capturing_) stop();
  for (const auto& [out, err] : spare_) {
    if (err && err != out) std::fclose(err);
    if (out) std::fclose(out);
  }
  if (savedOut_ >= 0) close(savedOut_);
  if (savedErr_ >= 0) close(savedErr_);
}

void ConsoleCapture::start(JobConsole& job) {
  if (!job.out_ && !spare_.empty()) {
    std::tie(job.out_, job.err_) = spare_.back();
    spare_.pop_back();
  } else if (!job.out_) {
    job.out_ = captureFile();
    job.err_ = merged_ ? job.out_ : captureFile();
  }
  job.keptOut_.clear();
  job.keptErr_.clear();
  empty(job.out_);
  if (job.err_ != job.out_) empty(job.err_);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(fileno(job.out_), 1);
  dup2(fileno(job.err_), 2);
  capturing_ = true;
}

void ConsoleCapture::stop() {
  std::fflush(stdout);
  std::fflush(stderr);
  restore(savedOut_, 1);
  restore(savedErr_, 2);
  capturing_ = false;
}

void ConsoleCapture::keep(JobConsole& job) {
  job.keptOut_ = contents(job.out_);
  job.keptErr_ = job.err_ == job.out_ ? std::string() : contents(job.err_);
  giveBack(job);
}

void ConsoleCapture::replay(JobConsole& job) {
  if (!job.out_) {
    show(job.keptOut_, stdout);
    show(job.keptErr_, stderr);
    return;
  }
  replayTo(job.out_, stdout);
  if (job.err_ != job.out_) replayTo(job.err_, stderr);
}

void ConsoleCapture::giveBack(JobConsole& job) {
  if (job.out_) spare_.emplace_back(job.out_, job.err_);
  job.out_ = nullptr;
  job.err_ = nullptr;
}
