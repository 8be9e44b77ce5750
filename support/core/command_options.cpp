// The command lines that every tool answers alike: help and version.
#include "support/core/command_options.h"

#include <cstdio>
#include <cstring>

#include "support/core/diagnostics.h"

// PACKAGE_NAME and PACKAGE_VERSION come from the project in CMakeLists.txt,
// which the package takes them from too.
void answerHelpOrVersion(int argc, char** argv, const char* program, UsageText usage) {
  if (argc != 2) {
    return;
  }
  const char* arg = argv[1];
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    usage(argv[0]);
    exitProgram(0);
  }
  if (std::strcmp(arg, "--version") == 0) {
    std::printf("%s (%s) %s\n", program, PACKAGE_NAME, PACKAGE_VERSION);
    exitProgram(0);
  }
}

bool isHelpOrVersion(const char* word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "--version") == 0;
}

void reportUnknownOption(const char* word) {
  if (!isHelpOrVersion(word)) printToStderr("unknown option: %s\n", word);
}

int skipEndOfOptions(int argc, char** argv, int at) {
  return at < argc && std::strcmp(argv[at], "--") == 0 ? at + 1 : at;
}

const OptionLine kJobsOption = {"--jobs <n>", "run <n> encoders at once (0: one per processor) (default:1)"};
const OptionLine kVerifyOption = {"--verify", "decode every encoded sound and compare it with its source"};
const OptionLine kHelpOption = {"--help", "this help message"};
const OptionLine kVersionOption = {"--version", "print the version and exit"};

std::string optionLinesText(const char* heading, const char* indent, size_t width,
                            std::initializer_list<OptionLine> lines) {
  std::string text = heading ? formatText("%s\n", heading) : "";
  for (const OptionLine& line : lines) {
    const size_t length = std::strlen(line.option);
    const int pad = static_cast<int>(length < width ? width - length : 1);
    text += formatText("%s%s%*s%s\n", indent, line.option, pad, "", line.text);
  }
  return text;
}

void printOptionLines(FILE* to, const char* heading, const char* indent, size_t width,
                      std::initializer_list<OptionLine> lines) {
  std::fputs(optionLinesText(heading, indent, width, lines).c_str(), to);
}

void endWithUsage(UsageText usage, const char* invokedName, int status) {
  usage(invokedName);
  endRunWith(Ending{"", Stream::Out, status}, "");
}
