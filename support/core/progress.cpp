// A status line for long runs, on the terminal of standard error.
#include "support/core/progress.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "support/core/platform.h"

namespace {

const char kClear[] = "\r\x1b[K";  // to the start of the line, and clear it to its end

// The one status line of the process, shared by the Progress that shows it,
// the tool's streams and the exit.
struct StatusLine {
  // Standard error's terminal, kept aside: while an encoder job is prepared,
  // descriptors 1 and 2 point at the job's capture files.
  int terminal = -1;
  bool shown = false;
  // The last byte that the tool wrote to a terminal ended a line. Where it
  // did not, a line of the tool's is unfinished and no status line is drawn
  // over it.
  bool atLineStart = true;
  Progress* owner = nullptr;  // the Progress that keeps the line
};
StatusLine line;
// Guards the line and the Progress that keeps it. On Windows the tool's
// streams reach writeConsole on a thread of their own, while the tool
// counts and draws on its own threads; the line's own writes never go
// through the routed streams, so nothing waits for a stream while holding
// it. Recursive: a write clears the line, then has its owner draw it
// again. Never destroyed: the exit still clears the line.
std::recursive_mutex& lineMutex = *new std::recursive_mutex;
using LineLock = std::lock_guard<std::recursive_mutex>;

void clearShown() {
  const LineLock lock(lineMutex);
  if (line.shown) {
    platform::writeAll(line.terminal, kClear, sizeof kClear - 1);
    line.shown = false;
  }
}

// Writes of the tool's standard output and standard error. What reaches a
// terminal clears the status line first.
long long writeConsole(int fd, const char* data, size_t size) {
  const LineLock lock(lineMutex);
  const bool terminal = platform::isTerminal(fd);
  if (terminal) clearShown();
  if (!platform::writeAll(fd, data, size)) return 0;  // a stream error, as a failed write would give
  if (terminal && size > 0) line.atLineStart = data[size - 1] == '\n';
  if (terminal) redrawProgressLine();  // under the line just ended
  return static_cast<long long>(size);
}

// Once, when the first line is shown: the tool's streams pass through
// writeConsole from then on (buffered as before), and the exit, which runs
// no destructors of the tool's objects, clears the line.
void watchConsole() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  platform::routeStandardStreams(writeConsole, platform::isTerminal(1) ? _IOLBF : _IOFBF);
  std::atexit(clearShown);
}

// Minutes and seconds, with hours in front from the first hour on.
std::string clockText(std::chrono::seconds time) {
  const long long s = time.count();
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

Progress::Progress(const char* unit, uint64_t total) : unit_(unit), total_(total), start_(Clock::now()) {
  const LineLock lock(lineMutex);
  lastDraw_ = start_;
  if (line.terminal >= 0 || !platform::isTerminal(2)) return;
  line.terminal = platform::keepAside(2);
  if (line.terminal < 0) return;
  shows_ = true;
  line.owner = this;
  watchConsole();
  draw();
}

Progress::~Progress() {
  const LineLock lock(lineMutex);
  if (!shows_) return;
  line.owner = nullptr;
  clearShown();
  platform::closeDescriptor(line.terminal);
  line.terminal = -1;
}

void Progress::advance() {
  const LineLock lock(lineMutex);
  ++done_;
  if (shows_ && Clock::now() - lastDraw_ >= kRedrawInterval) draw();
}

void Progress::redraw() {
  const LineLock lock(lineMutex);
  if (shows_ && (!line.shown || Clock::now() - lastDraw_ >= kRedrawInterval)) draw();
}

// "3/10 sounds (30%), 0:04 elapsed, 0:09 left", cut to the terminal's width.
void Progress::draw() {
  const LineLock lock(lineMutex);
  if (!line.atLineStart) return;
  const Clock::time_point now = Clock::now();
  lastDraw_ = now;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
  const uint64_t done = done_ < total_ ? done_ : total_;
  char counts[96];
  std::snprintf(counts, sizeof counts, "%llu/%llu %s (%llu%%)", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total_), unit_,
                static_cast<unsigned long long>(total_ > 0 ? done * 100 / total_ : 0));
  std::string text = counts;
  text += ", " + clockText(elapsed) + " elapsed";
  if (done > 0) {  // the items left at the pace so far
    const double seconds = std::chrono::duration<double>(now - start_).count() * static_cast<double>(total_ - done) /
                           static_cast<double>(done);
    text += ", " + clockText(std::chrono::seconds(static_cast<long long>(seconds))) + " left";
  }
  const int columns = platform::terminalColumns(line.terminal);
  if (columns > 1 && text.size() >= static_cast<size_t>(columns)) {
    text.resize(static_cast<size_t>(columns) - 1u);  // a full row would wrap, and "\r" then returns to the wrong one
  }
  const std::string drawn = "\r" + text + "\x1b[K";
  platform::writeAll(line.terminal, drawn.data(), drawn.size());
  line.shown = true;
}

void clearProgressLineInHandler() {
  if (line.shown && line.terminal >= 0) {
    platform::writeInHandler(line.terminal, kClear, sizeof kClear - 1);
  }
}

void clearProgressLine() { clearShown(); }

Progress::Clock::time_point Progress::nextRedraw() const {
  const LineLock lock(lineMutex);
  return lastDraw_ + kRedrawInterval;
}

void redrawProgressLine() {
  const LineLock lock(lineMutex);
  if (line.owner && !line.shown) line.owner->draw();
}

bool progressLineKept() {
  const LineLock lock(lineMutex);
  return line.owner != nullptr;
}
