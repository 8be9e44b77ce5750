// The console of encoder jobs run side by side.
#include "support/jobs/console_capture.h"

#include <tuple>

#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/platform.h"

namespace {

// An unnamed file that the programs do not inherit unless it is given to
// them.
FILE* captureFile() {
  FILE* file = platform::scratchFile();
  if (!file) {
    fatalError("cannot create a file for the console output of an encoder job");
  }
  return file;
}

void empty(FILE* file) {
  if (!platform::emptyFile(file)) {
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

ConsoleCapture::ConsoleCapture() : savedOut_(platform::keepAside(1)), savedErr_(platform::keepAside(2)) {
  // On a terminal the tool's own lines go out one by one, and a message on
  // standard error follows the line printed before it. Captured, standard
  // output would otherwise be buffered whole, and a job's replay would show
  // the message first.
  if (platform::isTerminal(savedOut_)) {
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  }
  merged_ = platform::sameOpenFile(savedOut_, savedErr_);
}

ConsoleCapture::~ConsoleCapture() {
  if (capturing_) stop();
  for (const auto& [out, err] : spare_) {
    if (err && err != out) std::fclose(err);
    if (out) std::fclose(out);
  }
  if (savedOut_ >= 0) platform::closeDescriptor(savedOut_);
  if (savedErr_ >= 0) platform::closeDescriptor(savedErr_);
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
  platform::redirectDescriptor(job.out_, 1);
  platform::redirectDescriptor(job.err_, 2);
  capturing_ = true;
}

void ConsoleCapture::stop() {
  std::fflush(stdout);
  std::fflush(stderr);
  platform::restoreDescriptor(savedOut_, 1);
  platform::restoreDescriptor(savedErr_, 2);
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
