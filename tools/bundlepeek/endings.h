// How a run of bundlepeek ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

constexpr FailureForm kArchiveFailure = {"ERROR: couldn't open file '%s'!\n", nullptr, Stream::Err, 1};
constexpr Ending kNoMemberName = {"you have to add a filename to option -o\nlike: bundlepeek A_E.PAK -o ALGAE.CPS\n",
                                  Stream::Out, 2};
