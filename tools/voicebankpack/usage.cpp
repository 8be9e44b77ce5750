// The usage text of voicebankpack.
#include <cstdio>

#include "support/encoder/encoder.h"
#include "support/encoder/usage_text.h"
#include "usage.h"

// Puts this tool's own note on `mac' between the synopsis and the options, which come from the
// shared encoder helpers.
void printUsageText(const char* name) {
  printEncoderUsageText(name, "\nUsage: %s <params> [<file> | mac]\n");
  std::printf("Use the `mac' option instead of a filename if converting simon2mac sounds\n");
  printEncoderMoreOptions(" ");
}
