// The command lines that every tool answers alike: help and version.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

// Prints a tool's usage text on standard output; `invokedName` is the name
// by which the tool was started (argv[0]).
using UsageText = void (*)(const char* invokedName);

// Bad usage: prints the usage text and ends the run with `status`.
[[noreturn]] void endWithUsage(UsageText usage, const char* invokedName, int status = 2);

// "--help" or "-h" as the only argument prints the usage text, "--version"
// as the only argument the line "<program> (adventure-data-tools)
// <version>"; either ends the run with status 0. Returns on every other
// command line, which the tool then reads as it always does.
void answerHelpOrVersion(int argc, char** argv, const char* program, UsageText usage);

// "--help", "-h" or "--version": words that every tool knows, wherever they stand.
bool isHelpOrVersion(const char* word);

// Names a word that is no option of the tool on standard error, before the
// usage text that follows: "unknown option: <word>". The words of
// isHelpOrVersion are known options and are not named.
void reportUnknownOption(const char* word);

// "--" ends the options: every argument after it is a file name, even one
// that begins with '-'. Returns at + 1 when argv[at] is "--", else at.
int skipEndOfOptions(int argc, char** argv, int at);

// A line of the options that a usage text lists after the tool's own text:
// the option and what it does. An empty option continues the line above.
struct OptionLine {
  const char* option;
  const char* text;
};
extern const OptionLine kJobsOption;     // "--jobs <n>": encoders at once
extern const OptionLine kVerifyOption;   // "--verify"
extern const OptionLine kHelpOption;     // "--help"
extern const OptionLine kVersionOption;  // "--version"

// Prints `heading` (when not null) and the lines in the layout of the text
// above them: each option after `indent`, its text from `width` characters
// after the indent on (one blank at least).
void printOptionLines(FILE* to, const char* heading, const char* indent, size_t width,
                      std::initializer_list<OptionLine> lines);
// The same lines as text.
std::string optionLinesText(const char* heading, const char* indent, size_t width,
                            std::initializer_list<OptionLine> lines);
