// The animation's sound as one WAV file (16-bit stereo PCM at 22050 Hz):
// the direct "IACT" stream decoded while the frames are walked, or the
// captured tracks decoded and mixed after the walk; then the Ogg Vorbis
// encoder run on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace reel {

// Bytes of the announced data; set by the direct stream or by mixTracks.
extern int64_t wavDataSize;

// Forgets the WAV of an earlier run and the block assembler's state.
void resetWavOutput();

// "<outDir>/<name>.wav".
std::string wavPath(const std::string& outDir, const std::string& name);

// Called after the first eight bytes of a direct-stream "IACT" body of
// `size` bytes; reads exactly the rest of the body, not its pad byte.
void decodeIactStream(FILE* in, uint32_t size, const std::string& outDir, const std::string& name);

// Turns every used track file into 16-bit stereo 22050 Hz samples in place.
void decodeTrackFiles(const std::string& outDir, const std::string& name);

// Writes a silent WAV as long as the animation and adds every track into it
// at its start frame. Leaves the WAV open for writeWavHeader.
void mixTracks(const std::string& outDir, const std::string& name, uint32_t frameCount, int fps);

// True while a WAV is open (made by the direct stream or by mixTracks).
bool wavOutputOpen();

// Writes the 44-byte header at the start of the WAV and closes it.
void writeWavHeader(int64_t dataSize);

// Runs "oggenc -q 0 <wav>"; ends the run with -1 when the encoder fails.
void encodeWav(const std::string& path);

}  // namespace reel
