// How a run of macunfold ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

// Bad usage: the usage text on standard error, status 1.
constexpr Ending kBadUsage = {"", Stream::Err, 1};
constexpr FailureForm kDataFileFailure = {"ERROR: Could not open '%s'.!\n", nullptr, Stream::Err, 1};
// A member that cannot be created ends the run as fatalError would say it.
constexpr FailureForm kMemberFailure = {"ERROR: Could not create '%s'.!\n", "ERROR: Could not write '%s'.!\n",
                                        Stream::Err, 1};
