// How a run of reelpack ends early: each way as a named row of its message,
// the stream it goes to and the exit status (see Ending in diagnostics.h).
#pragma once

#include "support/core/diagnostics.h"

// An animation, index or WAV file that cannot be opened, created or written.
constexpr FailureForm kFileFailure = {"Cannot open file: %s\n", "Cannot write file: %s\n", Stream::Out, -1};
// A temporary track file that cannot be created or written.
constexpr FailureForm kTrackFileFailure = {"error write temp file", "error write temp file", Stream::Out, 1};
constexpr Ending kTrackFileWriteFailed = {"error write temp file", Stream::Out, 1};
constexpr Ending kWavWriteFailed = {"error write temp wave file", Stream::Out, 1};
constexpr Ending kBadTrackFlags = {"bad track_flags: %d\n", Stream::Out, 1};
constexpr Ending kSameDirectory = {"The output directory %s is the input directory %s\n", Stream::Out, 1};
constexpr Ending kWouldOverwrite = {"The output files in %s would overwrite the input files\n", Stream::Out, 1};
