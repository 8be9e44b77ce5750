// How a run of voicebankpack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

constexpr FailureForm kInputFailure = {"Cannot open file: %s\n", nullptr, Stream::Out, -1};
constexpr Ending kNotValid = {"This does not seem to be a valid file\n", Stream::Out, -1};
