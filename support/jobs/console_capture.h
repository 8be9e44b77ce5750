// The console of encoder jobs run side by side: while a job is prepared and
// while its program runs, what the tool and the program print goes into the
// job's own capture, which is shown on the console in the job's turn.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// What one job printed: its standard output and its standard error, or one
// file for both when both streams reach one place (a terminal, a log of
// both). A job's program writes to the descriptors.
class JobConsole {
 public:
  int outFd() const { return fileno(out_); }
  int errFd() const { return fileno(err_); }

 private:
  friend class ConsoleCapture;
  FILE* out_ = nullptr;
  FILE* err_ = nullptr;
  // What a job printed, kept in memory once its files were given up.
  std::string keptOut_;
  std::string keptErr_;
};

// Points the process's standard output and standard error (descriptors 1
// and 2, so printf, fprintf(stderr) and the messages of diagnostics.h
// alike) at a job's capture from start() to stop(), and shows a capture on
// the console that was there when the object was made. It owns the capture
// files and hands them out.
class ConsoleCapture {
 public:
  // Keeps the console's two descriptors aside. On a terminal standard
  // output becomes line-buffered, so that in a capture each line stays ahead
  // of a message on standard error that follows it.
  ConsoleCapture();
  // Ends a capture still going on, and closes every capture file: those
  // handed out must have been given back (giveBack).
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Standard output and standard error reached one file: one capture file
  // per job keeps the two interleaved.
  bool mergedStreams() const { return merged_; }
  bool capturing() const { return capturing_; }

  // Gives `job` capture files if it has none, empties them, and from here
  // sends descriptors 1 and 2 into them.
  void start(JobConsole& job);
  // Sends descriptors 1 and 2 to the console again.
  void stop();
  // What `job` captured moves into memory, and its files go back for the
  // next start(): a job to which nothing more is written needs no files.
  void keep(JobConsole& job);
  // Shows what `job` captured on the console: its standard output, then its
  // standard error.
  void replay(JobConsole& job);
  // Takes the files of `job` back.
  void giveBack(JobConsole& job);

 private:
  int savedOut_ = -1;
  int savedErr_ = -1;
  bool merged_ = false;
  bool capturing_ = false;
  std::vector<std::pair<FILE*, FILE*>> spare_;  // out and err that no job holds
};
