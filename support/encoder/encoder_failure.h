// The one way a failed encoder ends a run.
#pragma once

#include "support/encoder/command_builder.h"
#include "support/jobs/process.h"

// Whether the failure shows the command line that failed.
enum class ShownCommand { Shown, Hidden };

// Prints "Got error from encoder. (check your parameters)" and, when shown,
// "Encoder Commandline: <text>" on standard output, then on standard error
// why the encoder failed, and ends the run with status -1.
[[noreturn]] void encoderFailed(const EncoderCommand& command, const ProgramEnd& end,
                                ShownCommand shown = ShownCommand::Shown);
