// The one process helper: start a program with an argument vector, no shell.
#pragma once

#include <string>
#include <vector>

// Starts args[0], looked up on the search path, with the argument vector
// `args`, and waits for it. Every element reaches the program as one
// argument, whatever characters it holds. Standard output is flushed first,
// so that what the program prints follows what the tool printed before.
// Returns the program's exit status (0..255), or -1 when it could not be
// started or did not exit normally.
int runProgram(const std::vector<std::string>& args);
