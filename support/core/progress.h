// A status line for long runs, on the terminal of standard error: items done
// of a total, the share done, the time elapsed and the time left.
#pragma once

#include <chrono>
#include <cstdint>

// Shown only when standard error is a terminal, so that logs, pipes and
// files get exactly what the tool prints. While the line is shown, whatever
// the tool writes to a terminal through standard output or standard error
// clears it first ("\r", then clear to the end of the line), and once that
// output ends a line the line is drawn again under it: it stays in view but
// for the moment of each write. It is cleared for good when the object
// goes and when the process exits. One line is shown at a time: a Progress
// made while another is shown shows nothing.
//
// For that, the first line shown replaces the process's `stdout` and
// `stderr` with streams that write through to descriptors 1 and 2, buffered
// as before, and they stay for the rest of the process: whatever holds the
// standard streams keeps a valid one, and without a line shown they only
// pass the bytes on.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  // `unit` names the items ("sounds") and must outlive the object.
  Progress(const char* unit, uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Adds `more` items to the total.
  void expect(uint64_t more) { total_ += more; }
  // Counts one more item done. The line is redrawn at most ten times a second.
  void advance();
  // Draws the line again when output of the tool cleared it, or when it is
  // due: for a run whose items take long and show the time going on.
  void redraw();
  // The earliest time at which advance() draws the line again.
  Clock::time_point nextRedraw() const;

 private:
  void draw();

  friend void redrawProgressLine();

  const char* unit_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool shows_ = false;  // this object owns the terminal's status line
  Clock::time_point start_;
  Clock::time_point lastDraw_;
};

// Clears the status line, when one is shown, before something writes to the
// terminal that the tool's streams do not see: a program started on it.
void clearProgressLine();

// Draws the status line of the Progress that keeps one again at once, under
// what a program started on the terminal printed.
void redrawProgressLine();

// A Progress keeps a status line on the terminal.
bool progressLineKept();

// The same from a signal handler (async-signal-safe: one write), for a run
// that is interrupted and ends without its exit handlers.
void clearProgressLineInHandler();
