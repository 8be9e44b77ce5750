// How a run of respack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

constexpr FailureForm kInputFailure = {"Cannot open file: %s\n", nullptr, Stream::Out, 1};
constexpr Ending kBadLayout = {"Something's wrong with your resource file..\n", Stream::Out, 2};
constexpr Ending kOffsetOutside = {"The offset points outside the file!", Stream::Out, 2};
