// Checking each encoded sound against the PCM its encoder was given.
#include "support/sound/sound_verify.h"


#include "support/core/diagnostics.h"
#include "support/core/platform.h"
#include "support/sound/sound_compare.h"

namespace {

// A sound whose decoded samples differ from its source ends the run.
constexpr Ending kVerificationFailed = {"Verification failed for sound %d: %s\n", Stream::Err, 1};

// More than a faithful decoder writes for the source: 32-bit samples of as
// many channels, at up to eight times its rate (lame resamples no more),
// with the padding.
uint64_t decodedLimit(const PcmSource& source) {
  const uint64_t frames = source.frames + 8192;
  return (uint64_t{1} << 20) + frames * 4 * static_cast<uint64_t>(source.channels) * 9;
}

// About what a decoder writes for the source: a WAVE header, the frames
// and lame's padding, in 16-bit samples (or the source's wider ones).
uint64_t decodedSize(const PcmSource& source) {
  const uint64_t width = static_cast<uint64_t>(source.channels) * (source.bits > 16 ? 4 : 2);
  return 4096 + (source.frames + 8192) * width;
}

}  // namespace

std::string verifyDecoded(Codec codec, const PcmSource& source, const std::string& encodedPath, uint64_t limit) {
  SoundComparison comparison(codec, source);
  WaveStream wave(comparison);
  const auto take = [&wave](const uint8_t* bytes, size_t size) { wave.take(bytes, size); };
  const auto judge = [&wave, &comparison, codec]() -> std::string {
    const std::string noPcm = wave.finish();
    if (!noPcm.empty()) {
      return std::string("what ") + decoderName(codec) + " decoded is no PCM: " + noPcm;
    }
    return comparison.finish();
  };
  return decodeSound(codec, encodedPath, decodedSize(source), limit, take, judge);
}

std::string verifySound(Codec codec, const SoundSource& source, const std::string& encodedPath) {
  // Every sound's comparison takes a few hundred KiB and gives them back;
  // kept, the next sound finds them without faulting them in again.
  static const bool keeping = (platform::keepFreedMemory(), true);
  (void)keeping;
  FileSource original;
  const std::string bad = original.open(source.path, source.raw, source.format);
  return bad.empty() ? verifyDecoded(codec, original, encodedPath, decodedLimit(original)) : bad;
}

void verifyInJob(Job& job, int number, Codec codec, const SoundSource& source, const std::string& encodedPath) {
  job.work = [codec, source, encodedPath] { return verifySound(codec, source, encodedPath); };
  job.rejected = [number](const std::string& reason) {
    endRun(kVerificationFailed, number, reason.c_str());
  };
}
