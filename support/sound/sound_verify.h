// Checking each encoded sound against the PCM its encoder was given: the
// sound is decoded again with its codec's own decoder and compared (see
// sound_compare.h). The sound tools do it with --verify, inside each
// encoder job, so that it runs beside the other encoders.
#pragma once

#include <string>

#include "support/jobs/job_runner.h"
#include "support/sound/pcm.h"
#include "support/sound/sound_decoder.h"

// The file handed to an encoder: headerless samples of a known format, or
// a RIFF WAVE file.
struct SoundSource {
  std::string path;
  bool raw = false;
  PcmFormat format;  // of a raw file
};

// Decodes the encoded file and compares it with its source as the decoded
// sound arrives: an empty text when it follows the source, else why not.
// Prints nothing.
std::string verifySound(Codec codec, const SoundSource& source, const std::string& encodedPath);
// The same with the source's frames at hand, and at most `limit` bytes of
// the decoder's output.
std::string verifyDecoded(Codec codec, const PcmSource& source, const std::string& encodedPath, uint64_t limit);

// Makes the job verify its sound once its encoder succeeded. A sound that
// fails ends the run in turn, the sounds before it finished, with
// "Verification failed for sound <number>: <reason>" on standard error and
// status 1.
void verifyInJob(Job& job, int number, Codec codec, const SoundSource& source, const std::string& encodedPath);
