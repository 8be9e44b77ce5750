// How a run of tblpack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

// A file that cannot be opened or created: "Cannot open file: <name>"; one
// that cannot be written: "Cannot write file: <name>"; status -1 both.
constexpr FailureForm kFileFailure = {"Cannot open file: %s\n", "Cannot write file: %s\n", Stream::Out, -1};
constexpr Ending kInvalidTable = {"Invalid TBL file!\n", Stream::Out, -1};
constexpr Ending kOutdatedTable = {
    "Error: You are using an incorrect (outdated?) version of the queen.tbl file\n", Stream::Out, 1};
constexpr Ending kUnknownEdition = {"Unknown/unsupported FOTAQ version!\n", Stream::Out, 1};
