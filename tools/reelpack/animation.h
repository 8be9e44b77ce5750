// Animation files: the header, the walk over frames and chunks with the
// compression of each frame's first frame object, and the passes that fix
// the sizes and index file offsets the rewrite changed.
//
// After a file header (tag, BE animation size) and a header chunk, the file
// is a sequence of chunks: a four-character tag, a BE 32-bit body size, the
// body, and one pad byte after an odd body that the size does not count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chunkio.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"
#include "tracks.h"
#include "wav.h"

class JobRunner;

namespace reel {

struct FrameInfo {
  uint32_t frameSize = 0;     // as read from the frame's "FRME" chunk
  uint64_t sizeFieldPos = 0;  // output position of that size field
  uint64_t objSize = 0;       // U of the frame's "ZFOB", 0 without one
  uint64_t packedSize = 0;    // L of the frame's "ZFOB", 0 without one
  uint64_t iactBytes = 0;     // "IACT" chunks taken out, with header and pad byte
  uint64_t psadBytes = 0;     // the same for "PSAD" chunks
};

struct Animation {
  std::string outDir;
  std::string name;
  InputFile input;
  WrittenFile output;      // patched in place, then put in place whole
  InputFile indexInput;    // the companion index file; not open when there is none
  WrittenFile indexOutput;  // only with an input index file
  uint64_t inputLength = 0;
  uint32_t animSize = 0;    // A
  uint16_t frameCount = 0;  // N
  std::vector<FrameInfo> frames;
  bool hasAudio = false;      // a track chunk was captured
  bool directStream = false;  // a direct-stream chunk was decoded
  int fps = 0;                // 12 after an "IACT" track chunk, 10 after a "PSAD"; the latest decides
  AudioTracks tracks;         // the captured tracks, without an index file
  WavOutput wav;              // the sound taken out, without an index file

  // A run of one keeps these across frames for the frame objects and their
  // compressed form.
  std::vector<unsigned char> object;
  std::vector<unsigned char> packed;
};

// Copies the file header and the header chunk, keeping A and N. Ends the
// run when the header chunk is too short for its fields or runs past the
// end of the file, or when N frames cannot fit in the rest of the file.
void copyHeader(Animation& anim);

// Walks the N frames, writing each with its first "FOBJ" compressed and,
// without an index file, its audio chunks taken out. Anything after the
// N-th frame is left out. With several jobs the frame objects are deflated
// on the runner's workers while the walk goes on, at most one frame per
// job slot held in memory; the output and the console are those of a run
// of one. Returns when every frame is written.
void walkFrames(Animation& anim, JobRunner& jobs);

// Rewrites the size of every frame that shrank or grew; returns the total
// reduction.
int64_t fixFrameSizes(Animation& anim);

// Rewrites A at offset 4 as A minus the total reduction.
void fixAnimSize(Animation& anim, int64_t total);

// Copies the index file and overwrites its frame positions: at 804 + 4f,
// LE, the output position of frame f's "FRME" tag.
void fixFluOffsets(Animation& anim);

}  // namespace reel
