// A small game directory for the duetpack demo: speech clusters of both CDs
// (tones packed with the run code) and three music tracks.
#include <cmath>
#include <vector>

#include "bytes.h"
#include "wave.h"
#include "samples.h"

namespace {

std::vector<int16_t> tone(double hz, int rate, int samples) {
  std::vector<int16_t> out(samples);
  for (int k = 0; k < samples; ++k) out[k] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * k / rate));
  return out;
}

// A packed speech sample: a WAVE-style header, the "data" tag and length,
// then the tone as literal runs of 64 words with a repeated run of silence
// between each two.
std::string packedSpeech(double hz, int samples) {
  const std::vector<int16_t> pcm = tone(hz, 11025, samples);
  ByteWriter code;
  uint32_t length = 0;
  for (size_t at = 0; at < pcm.size(); at += 64) {
    const size_t run = std::min<size_t>(64, pcm.size() - at);
    code.u16le(static_cast<uint32_t>(run));
    for (size_t k = 0; k < run; ++k) code.u16le(static_cast<uint16_t>(pcm[at + k]));
    code.u16le(static_cast<uint16_t>(-32)).u16le(0);
    length += 2 * static_cast<uint32_t>(run + 32);
  }
  ByteWriter w;
  w.tag("RIFF").u32le(0).tag("WAVE").tag("fmt ").u32le(16).u16le(1).u16le(1).u32le(11025).u32le(22050);
  w.u16le(2).u16le(16).tag("data").u32le(length).raw(code);
  return w;
}

// Two rooms; an empty string is an absent sample.
std::string speechCluster(const std::vector<std::string>& samples) {
  ByteWriter w;
  w.u32le(static_cast<uint32_t>(16 + 8 * samples.size())).u32le(8).u32le(1).u32le(0);
  uint32_t offset = 0;
  for (const std::string& s : samples) {
    w.u32le(s.empty() ? 0 : offset).u32le(static_cast<uint32_t>(s.size()));
    offset += static_cast<uint32_t>(s.size());
  }
  for (const std::string& s : samples) w.raw(s);
  return w;
}

std::string waveTrack(double hz) {
  return monoWave16(tone(hz, 22050, 11025));
}

void makeGame(const std::string& dir) {
  writeSample(dir, "SPEECH/SPEECH1.CLU", speechCluster({packedSpeech(330, 5512), "", packedSpeech(440, 11025)}));
  writeSample(dir, "SPEECH/SPEECH2.CLU", speechCluster({packedSpeech(550, 8000)}));
  writeSample(dir, "MUSIC/1M2.WAV", waveTrack(262));
  writeSample(dir, "MUSIC/1M28.WAV", waveTrack(330));
  writeSample(dir, "MUSIC/RM3D.WAV", waveTrack(392));
}

const SampleRegistrar registrar("duetpack", makeGame);

}  // namespace
