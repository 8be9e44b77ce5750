// How a run of clupack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

constexpr FailureForm kInputFailure = {"Cannot open file: %s\n", nullptr, Stream::Out, 1};
constexpr Ending kNoFileName = {"The input path %s does not end in a file name\n", Stream::Out, 1};
constexpr Ending kNotACluster = {"This doesn't look like a cluster file\n", Stream::Out, 1};
