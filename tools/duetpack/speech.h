// The speech pass: the clusters of both CDs rewritten with every sample encoded.
#pragma once

#include <string>
#include <vector>

#include "support/encoder/encoder.h"
#include "support/jobs/job_runner.h"

// The temporary files of the speech pass with `slots` job slots.
std::vector<std::string> speechTemporaries(const char* encoderOutput, int slots);

// Refuses a speech pass that the filesystem has no room for (free_space.h),
// from the clusters' headers and the samples' declared lengths: each
// sample's raw PCM in "tempfile.raw", and each output cluster's header. The
// encoded samples cannot be known before and count as nothing.
void checkSpeechRoom(EncoderKind kind);

// Converts "SPEECH/SPEECH1.CLU" and "SPEECH/SPEECH2.CLU" into
// "SPEECH/SPEECH<cd>.CL3" (MP3) or ".CLV" (Vorbis). A cluster that cannot
// be opened, or whose output cannot be created, is reported and skipped;
// false when an output could not be created, so that the run ends failed.
// Each sample goes to the encoder as raw 16-bit little-endian mono PCM in
// "tempfile.raw", encoded into `encoderOutput` (each job slot of `jobs` has
// its own pair of these); all are deleted at the end.
bool convertSpeech(const Encoder& encoder, const char* encoderOutput, JobRunner& jobs);
