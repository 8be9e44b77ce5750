// The usage text of clupack.
#include "extract-common/encoder.h"
#include "extract-common/usage_text.h"
#include "support/diagnostics.h"

void printUsage(const char* name) {
  printEncoderUsageText(name, "\nUsage: %s <params> file.clu\n");
  exitProgram(2);
}
