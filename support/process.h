// The one process helper: start a program with an argument vector, no shell.
#pragma once

#include <string>
#include <vector>

// Starts args[0], looked up on the search path, with the argument vector
// `args`, and waits for it. Every element reaches the program as one
// argument, whatever characters it holds. Standard output is flushed first,
// so that what the program prints follows what the tool printed before, and
// the status line of a Progress is cleared.
// Returns the program's exit status (0..255), or -1 when it could not be
// started or did not exit normally.
int runProgram(const std::vector<std::string>& args);

// Starts a program like runProgram but returns once it has started. Its
// standard output goes to the descriptor `outputFd` and its standard error
// to `errorFd` (both may be the same); standard input is the tool's. A file
// named by `staleOutput` is removed first (flac will not overwrite a file).
// Returns the process id, or -1 when the program could not be started.
// Safe to call from several threads at once.
int startProgram(const std::vector<std::string>& args, int outputFd, int errorFd,
                 const std::string& staleOutput = "");

// Collects a program that startProgram started. With `block` it waits for
// the program's end; without, it returns false at once while the program
// still runs. On true, `status` is what runProgram would have returned.
bool collectProgram(int pid, bool block, int& status);
