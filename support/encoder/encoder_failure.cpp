// The one way a failed encoder ends a run.
#include "support/encoder/encoder_failure.h"

#include <cstdio>

#include "support/core/diagnostics.h"

void encoderFailed(const EncoderCommand& command, const ProgramEnd& end, ShownCommand shown) {
  std::string lines = "Got error from encoder. (check your parameters)\n";
  if (shown == ShownCommand::Shown) lines += "Encoder Commandline: " + command.text + "\n";
  endRunWith(Ending{"", Stream::Out, -1}, lines, whyProgramFailed(command.args[0], end));
}
