// The recognisers of the tools' inputs: one per kind of game file, each
// beside the tool that reads that kind, all behind this interface. A
// recogniser claims a file only when a walk of its whole structure holds
// (every count, offset and length consistent with the file) and the file
// has something to convert; the file name decides only between kinds that
// the content cannot tell apart.
#pragma once

#include <string>
#include <vector>

#include "recognise/probe.h"

// A kind of input: its stable word, the kind in words, the tool that reads it.
struct Kind {
  const char* word;            // "speech-cluster"
  const char* words;           // "a speech cluster"
  const char* tool;            // "clupack"
  const char* mode = nullptr;  // the mode word the tool cannot do without, if any
};

// A recognised input and the run that converts it.
struct Claim {
  const Kind* kind = nullptr;
  std::string path;               // the file, or the game folder it stands for
  std::string folder;             // where the tool runs, relative to the current directory
  std::vector<std::string> args;  // the tool's arguments, without encoder options
  std::string input;              // a file given on standard input (the digest list), else empty
  std::string output;             // the file standard output goes to, else empty
  std::vector<std::string> companions;  // further files of the input in the folder (data files, an index)
};

using RecogniseFunction = bool (*)(const Probe& file, Claim& claim);

struct Recogniser {
  const Kind& kind;
  RecogniseFunction recognise;
};

// Every recogniser, in a fixed order.
const std::vector<const Recogniser*>& recognisers();

// Every claim on the file; more than one would be a fault of the recognisers.
std::vector<Claim> claimsOn(const Probe& file);

// A claim of `kind` on the file itself, run in its folder with `args`.
Claim claimInFolder(const Kind& kind, const Probe& file, std::vector<std::string> args);

// The argument vector that converts the claimed file with the tool's
// default settings: the tool, its mode word if it needs one, its arguments.
std::vector<std::string> defaultArgv(const Claim& claim);

// A command line as the system's shell takes it (a POSIX shell; cmd.exe on
// Windows): "cd <folder> && " when the claim's folder is not the current
// one, the words of `argv` quoted where needed, and the redirections of
// standard input and output.
std::string commandLine(const Claim& claim, const std::vector<std::string>& argv);
