// The lines that each tool's usage text adds after the tool's own text, for
// the options that the text above them does not name.
#pragma once

#include <string>

// Maps a tool's exact name to the fixed text that closes its usage message. Tools with the same
// options share one lambda and differ only in indent; the others have their own literals, where
// spaces, tabs and line breaks all count. A name that matches no branch gets the last text instead
// of an error.
inline std::string usageTail(const std::string& tool) {
  const auto encoderTools = [](const std::string& indent) {
    // The indent precedes the continuation line too, but not the heading, so descriptions start 13
    // characters after it whatever its width.
    return "\nParams of every mode:\n" + indent +
           "--jobs <n>   run <n> encoders at once (0: one per processor) (default:1)\n" + indent +
           "--verify     decode every encoded sound and compare it with its source\n" + indent +
           "             (in Flac mode both must follow the mode word)\n" + indent +
           "--version    print the version and exit\n";
  };
  if (tool == "clupack" || tool == "voicebankpack") return encoderTools(" ");
  if (tool == "respack") return encoderTools("");
  if (tool == "duetpack") {
    return "\nMore params:\n"
           " --jobs <n>     run <n> encoders at once (0: one per processor) (default:1)\n"
           " --verify       decode every encoded sound and compare it with its source\n"
           " --version      print the version and exit\n";
  }
  // Kept apart from encoderTools because the position rule differs: here both options follow the
  // mode word in every mode, there only in Flac mode.
  if (tool == "tblpack") {
    return "\nMore params:\n"
           " --jobs <n>           run <n> encoders at once (0: one per processor) (default:1)\n"
           " --verify             decode every encoded sound and compare it with its source\n"
           "                      (Both go directly after the mode word)\n"
           " --help               this help message\n"
           " --version            print the version and exit\n";
  }
  if (tool == "reelpack") {
    return "\nParams:\n"
           " --jobs <n>   deflate <n> frame objects at once (0: one per processor) (default:1)\n"
           "              (it must be the first parameter)\n"
           " --help       this help message\n"
           " --version    print the version and exit\n";
  }
  // From here to hashledger the tails have no leading line break, so they continue the tool's own
  // list directly.
  if (tool == "bundlepeek") return "--help   this help message\n--version print the version and exit\n";
  if (tool == "discrip" || tool == "romrip") {
    return "\t--help     this help message\n\t--version  print the version and exit\n";
  }
  if (tool == "hashledger") return " --help  this help message\n --version print the version and exit\n";
  // macunfold and uncrunch
  return "\n --help     this help message\n --version  print the version and exit\n";
}
