// The animation's sound as one WAV file (16-bit stereo PCM at 22050 Hz):
// the direct "IACT" stream decoded while the frames are walked, or the
// captured tracks decoded and mixed after the walk; then the Ogg Vorbis
// encoder run on it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/core/written_file.h"
#include "tracks.h"

namespace reel {

// The largest direct-stream block, its 2-byte length included.
constexpr size_t kBlockBuffer = 4096;

// The WAV of one run, made by the direct stream or by mixTracks.
struct WavOutput {
  WrittenFile file;      // patched in place (its header), then put in place whole
  int64_t dataSize = 0;  // bytes of the announced data
  // The direct-stream block assembler; blocks run on across chunk borders.
  std::array<uint8_t, kBlockBuffer> block{};
  size_t blockFill = 0;

  bool isOpen() const { return file.isOpen(); }
};

// "<outDir>/<name>.wav".
std::string wavPath(const std::string& outDir, const std::string& name);

// Called after the first eight bytes of a direct-stream "IACT" body of
// `size` bytes; reads exactly the rest of the body, not its pad byte.
void decodeIactStream(WavOutput& wav, FILE* in, uint32_t size, const std::string& outDir, const std::string& name);

// Turns every used track file into 16-bit stereo 22050 Hz samples in place.
void decodeTrackFiles(AudioTracks& tracks, const std::string& outDir, const std::string& name);

// Writes a silent WAV as long as the animation and adds every track into it
// at its start frame. Leaves the WAV open for writeWavHeader.
void mixTracks(WavOutput& wav, const AudioTracks& tracks, const std::string& outDir, const std::string& name,
               uint32_t frameCount, int fps);

// Writes the 44-byte header at the start of the WAV and puts it in place.
void writeWavHeader(WavOutput& wav);

// Runs "oggenc -q 0 <wav>"; ends the run with -1 when the encoder fails.
void encodeWav(const std::string& path);

}  // namespace reel
