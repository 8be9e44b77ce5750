// The usage text of clupack.
#include "support/encoder/encoder.h"
#include "support/encoder/usage_text.h"
#include "usage.h"

void printUsageText(const char* name) {
  printEncoderUsageText(name, "\nUsage: %s <params> file.clu\n");
  printEncoderMoreOptions(" ");
}
