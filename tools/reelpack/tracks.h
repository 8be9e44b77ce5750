// Audio tracks of an animation without an index file: "IACT" track chunks
// (first chunk with an "iMUS" header) and "PSAD" chunks (first chunk with a
// "SAUD" header), collected raw into one temporary file per track.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "chunkio.h"
#include "support/core/interruption.h"
#include "support/core/written_file.h"

namespace reel {

constexpr size_t kTrackSlots = 150;

// What each chunk of a track brings to the mixer.
struct TrackChunk {
  int32_t volume = 0;  // 0..255
  int32_t pan = 0;     // kept, not mixed
  int64_t size = 0;    // bytes once decoded to 16-bit stereo at 22050 Hz
};

struct AudioTrack {
  int32_t startFrame = -1;  // frame of the track's first chunk
  int32_t trackId = 0;      // IACT tracks: raised by the offset of their track_flags
  int32_t bitsPerSample = 0;
  bool stereo = false;
  int32_t sampleRate = 0;
  bool used = false;
  WrittenFile file;        // open while chunks are still expected
  KeptForRemoval kept;     // the track's temporary file, removed should the run be interrupted
  // By chunk index. Kept sparse, so that memory follows the chunks present in
  // the file rather than the count a first chunk announces; an index that
  // never came reads as a chunk of size 0.
  std::map<int32_t, TrackChunk> chunks;
  int32_t chunkCount = 0;

  int64_t chunkSize(int32_t index) const {
    const auto it = chunks.find(index);
    return it == chunks.end() ? 0 : it->second.size;
  }
};

// The tracks of one run. Slots are taken in table order and kept for the
// whole run.
using AudioTracks = std::array<AudioTrack, kTrackSlots>;

// What `rawBytes` of the track's sample data give once decoded to 16-bit
// stereo at 22050 Hz: 8 bits x 2, 12 bits / 3 x 4 (whole groups), mono x 2,
// 11025 Hz x 2.
int64_t decodedSize(const AudioTrack& track, int64_t rawBytes);

// "<dir>/<name>_<startFrame>_<trackId>.tmp", four and three digits wide.
std::string trackFileName(const std::string& dir, const std::string& name, const AudioTrack& track);

// Called after the first eight bytes (8, 46, 0, track_flags) of an "IACT"
// body of `size` bytes; reads exactly the rest of the body, not its pad byte.
void captureImusChunk(AudioTracks& tracks, FILE* in, uint32_t size, const std::string& outDir,
                      const std::string& name, uint16_t trackFlags, int32_t frame);

// Called at the start of a "PSAD" body of `size` bytes; reads exactly the body.
void capturePsadChunk(AudioTracks& tracks, FILE* in, uint32_t size, const std::string& outDir,
                      const std::string& name, int32_t frame);

}  // namespace reel
