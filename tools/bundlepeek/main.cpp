// bundlepeek: lists the entries of a game archive, or extracts one or all of
// them into the current directory.
#include <cstdio>
#include <cstring>
#include <string>

#include "endings.h"
#include "pakfile.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"

namespace {

struct Options {
  bool extractAll = false;
  bool extractOne = false;
  std::string wanted;
};

void printUsageText(const char* self) {
  std::printf(
      "Use:\n%s filename [OPTIONS]\n"
      "Here are the options, default is listing files to stdout\n"
      "-o xxx   Extract only file 'xxx'\n"
      "-x       Extract all files\n",
      self);
  printOptionLines(stdout, nullptr, "", 9, {kHelpOption, kVersionOption});
}

// Options follow the archive (argv[first]) and are told apart by their
// first two characters, so "-xyz" is -x; "--" ends them, and anything else
// is ignored.
Options parseOptions(int argc, char** argv, int first) {
  Options options;
  for (int i = first + 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      break;
    }
    if (arg[0] != '-') {
      continue;
    }
    if (arg[1] == 'o') {
      if (i + 1 >= argc) {
        endRun(kNoMemberName);
      }
      options.extractOne = true;
      options.wanted = argv[++i];
    } else if (arg[1] == 'x') {
      options.extractAll = true;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "bundlepeek", printUsageText);
  // "--" before the archive lets its name begin with '-'.
  const int first = skipEndOfOptions(argc, argv, 1);
  if (argc <= first) {
    printUsageText(argc > 0 ? argv[0] : "bundlepeek");
    exitProgram(0);
  }
  const Options options = parseOptions(argc, argv, first);

  PakFile pak;
  hintOnFailure(argv[first], {"archive"});
  pak.loadPak(argv[first]);
  bool succeeded = true;
  if (options.extractAll) {
    succeeded = pak.extractAllFiles();
  } else if (options.extractOne) {
    succeeded = pak.extractFile(options.wanted);
  } else {
    pak.listFiles();
  }
  exitProgram(succeeded ? 0 : 1);
}
