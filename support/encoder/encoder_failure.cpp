// The one way a failed encoder ends a run.
#include "support/encoder/encoder_failure.h"

#include <cstdio>

#include "support/core/diagnostics.h"

void encoderFailed(const EncoderCommand& command, const ProgramEnd& end, ShownCommand shown) {
  std::printf("Got error from encoder. (check your parameters)\n");
  if (shown == ShownCommand::Shown) std::printf("Encoder Commandline: %s\n", command.text.c_str());
  printWhyProgramFailed(command.args[0], end);
  exitProgram(-1);
}
