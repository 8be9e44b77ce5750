// The one process helper: start a program with an argument vector, no shell.
//
// Every program started here is known to the interruption handler until it
// has ended, so that an interrupted run ends it and waits for it.
#pragma once

#include <string>
#include <vector>

#include "support/core/platform.h"

using ProgramEnd = platform::ProgramEnd;

// Why a program that did not succeed failed, in one line without its line
// feed: "lame was not found on the search path", "lame was killed by signal
// 9", "lame ended with status 1", "lame may have been cut short: MUSIC is
// full".
std::string whyProgramFailed(const std::string& program, const ProgramEnd& end);

// Starts args[0], looked up on the search path, with the argument vector
// `args`, and waits for it. Every element reaches the program as one
// argument, whatever characters it holds. Standard output is flushed first,
// so that what the program prints follows what the tool printed before, and
// the status line of a Progress is cleared. The file named by `input` is
// the program's standard input; without one it reads the tool's.
// Once it has ended, the status line is drawn again under what it printed.
ProgramEnd runProgram(const std::vector<std::string>& args, const std::string& input = "");

// The same for a program that prints nothing when all goes well (an encoder
// told to be silent): while a status line is kept on the terminal, the
// line is not cleared for it, and what it prints all the same goes into a
// file and is shown, standard output then standard error, once it has ended.
ProgramEnd runQuietProgram(const std::vector<std::string>& args, const std::string& input = "");

// Runs a program that writes `output` (an encoder): the file standing
// there is removed first, the program is run by runQuietProgram when
// `quiet`, else by runProgram, and its end is judged by the output
// (judgedByOutput).
ProgramEnd runProgramWriting(const std::vector<std::string>& args, const std::string& input,
                             const std::string& output, bool quiet);

// Starts a program like runProgram but returns once it has started. Its
// standard output goes to the descriptor `outputFd` and its standard error
// to `errorFd` (both may be the same); standard input is the file `input`,
// or the tool's. A file named by `staleOutput` is removed first (flac will
// not overwrite a file). Returns the process id, or -1 when the program
// could not be started or its input not opened (errno tells why). Safe to
// call from several threads at once.
int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd,
                 const std::string& staleOutput = "", const std::string& input = "");

// How a program that wrote `output` ended, judged by the file system too:
// one that exited 0 while the file system holding the output has no block
// left may have been cut short in writing it (lame exits 0 after a failed
// write), and counts as failed (OutputCut). Any other end is kept.
ProgramEnd judgedByOutput(const ProgramEnd& end, const std::string& output);

// Collects a program that startProgram started. With `block` it waits for
// the program's end; without, it returns false at once while the program
// still runs. On true, `end` is how it ended.
bool collectProgram(int pid, bool block, ProgramEnd& end);
