// How a run of duetpack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

// After what to copy where, when a wanted kind of game file is missing.
constexpr Ending kGameFilesMissing = {"\nUse --help for more information\n", Stream::Out, 2};

// A write to a scratch file or an output cluster that fell short: what was
// written, and where; the line that says why follows.
constexpr Ending kWriteFellShort = {"ERROR: writing %s to %s fell short!\n", Stream::Err, 1};
