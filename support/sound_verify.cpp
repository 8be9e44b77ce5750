// Checking each encoded sound against the PCM its encoder was given.
#include "support/sound_verify.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/sound_compare.h"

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

// The most that a faithful decoder can write for the source: 32-bit
// samples of as many channels, at up to 48000 Hz, with a frame's padding.
size_t decodedLimit(const PcmSound& source) {
  const size_t frames = source.frames() + 8192;
  const size_t rateFactor = std::max<size_t>(2, static_cast<size_t>(48000 / source.rate + 1));
  return (size_t{1} << 20) + frames * 4 * static_cast<size_t>(source.channels) * rateFactor;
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
    std::fflush(stdout);  // the sound's own lines come first on a shared console
    std::fprintf(stderr, "Verification failed for sound %d: %s\n", number, reason.c_str());
  };
}
