// Checking each encoded sound against the PCM its encoder was given.
#include "support/sound/sound_verify.h"

#include <vector>

#include "support/core/diagnostics.h"
#include "support/sound/sound_compare.h"

namespace {

std::string readSource(const SoundSource& source, PcmSound& sound) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(source.path, bytes)) {
    return "its source " + source.path + " cannot be read";
  }
  const ByteView view(bytes);
  const std::string bad = source.raw ? readRawPcm(view, source.format, sound) : readWavePcm(view, sound);
  return bad.empty() ? "" : "its source " + source.path + " is no PCM: " + bad;
}

// More than a faithful decoder writes for the source: 32-bit samples of as
// many channels, at up to eight times its rate (lame resamples no more),
// with the padding.
size_t decodedLimit(const PcmSound& source) {
  const size_t frames = source.frames() + 8192;
  return (size_t{1} << 20) + frames * 4 * static_cast<size_t>(source.channels) * 9;
}

}  // namespace

std::string verifySound(Codec codec, const SoundSource& source, const std::string& encodedPath) {
  PcmSound original;
  std::string bad = readSource(source, original);
  if (!bad.empty()) {
    return bad;
  }
  PcmSound decoded;
  bad = decodeSound(codec, encodedPath, decodedLimit(original), decoded);
  return bad.empty() ? compareSound(codec, original, decoded) : bad;
}

void verifyInJob(Job& job, int number, Codec codec, const SoundSource& source, const std::string& encodedPath) {
  job.work = [codec, source, encodedPath] { return verifySound(codec, source, encodedPath); };
  job.rejected = [number](const std::string& reason) {
    printToStderr("Verification failed for sound %d: %s\n", number, reason.c_str());
  };
}
