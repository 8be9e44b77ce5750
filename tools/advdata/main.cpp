// advdata: recognises a game's data files and runs the right tool of this
// suite on each.
#include <string>
#include <vector>

#include "convert.h"
#include "scan.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "usage.h"

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "advdata", printUsageText);
  const std::string command = argc > 1 ? argv[1] : "";
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
  if (command == "scan") exitProgram(runScan(args));
  if (command == "convert") exitProgram(runConvert(argv[0], args));
  exitProgram(badUsage());
}
