// The music pass: every track of the built-in table, encoded from its WAVE file.
#pragma once

#include "support/encoder/encoder.h"
#include "support/jobs/job_runner.h"

// Encodes each present "MUSIC/<name>.WAV" of the table, in table order, into
// "MUSIC/<name>.MP3" or "MUSIC/<name>.OGG"; the encoder writes the output
// itself. A missing track is reported unless it is flagged as allowed to be
// missing, and the pass goes on. The tracks are encoded as jobs of `jobs`.
void convertMusic(const Encoder& encoder, JobRunner& jobs);
