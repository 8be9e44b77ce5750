// Animation rewrite: header copy, frame walk, frame object compression and
// the fixing passes.
#include "animation.h"

#include <zlib.h>

#include "support/byteio.h"
#include "support/diagnostics.h"
#include "support/filecopy.h"
#include "support/progress.h"
#include "tracks.h"
#include "wav.h"

namespace reel {
namespace {

constexpr uint64_t kFluFrameTable = 804;

uint64_t positionOf(FILE* stream) {
  const off_t position = ftello(stream);
  return position < 0 ? 0 : static_cast<uint64_t>(position);
}

// The pad byte after an odd body; a file that ends without it gives 0.
void copyPadByte(FILE* in, FILE* out, uint32_t size) {
  if ((size & 1) == 0) return;
  const int c = std::getc(in);
  writeU8(out, c == EOF ? 0 : static_cast<uint32_t>(c));
}

void skipPadByte(FILE* in, uint32_t size) {
  if (size & 1) std::getc(in);
}

uint64_t paddedSize(uint32_t size) { return uint64_t{size} + (size & 1); }

void copyChunk(Animation& anim, uint32_t tag, uint32_t size) {
  writeU32BE(anim.output.get(), tag);
  writeU32BE(anim.output.get(), size);
  copyBytes(anim.input.get(), anim.output.get(), size);
  copyPadByte(anim.input.get(), anim.output.get(), size);
}

// "ZFOB": BE size 4 + L, BE uncompressed size U, then L bytes: the zlib
// stream and a zero byte when its length is odd. U is the "FOBJ" body with
// its pad byte, so the size field counts the chunk's own padding.
void compressFrameObject(Animation& anim, FrameInfo& info, uint32_t size) {
  const uint64_t objSize = paddedSize(size);
  if (objSize > UINT32_MAX) {
    fatalError("failed check: the frame object of %u bytes and its pad byte do not fit in a chunk", size);
  }
  anim.object.resize(objSize);
  const size_t got = std::fread(anim.object.data(), 1, size, anim.input.get());
  if (got != size) failedCheck("the frame object could not be read whole");
  if (objSize != size) {
    const int pad = std::getc(anim.input.get());
    anim.object[size] = pad == EOF ? 0 : static_cast<unsigned char>(pad);
  }

  uLongf packedLength = objSize + objSize / 9 + 100;
  anim.packed.resize(packedLength);
  if (compress2(anim.packed.data(), &packedLength, anim.object.data(), objSize, 9) != Z_OK) {
    fatalError("compression error");
  }
  const uint64_t packedSize = packedLength + (packedLength & 1);
  if (packedSize != packedLength) anim.packed[packedLength] = 0;
  if (packedSize > UINT32_MAX - 4) {
    fatalError("failed check: the compressed frame object of %llu bytes does not fit in a chunk",
               static_cast<unsigned long long>(packedSize));
  }
  info.objSize = objSize;
  info.packedSize = packedSize;

  FILE* out = anim.output.get();
  writeU32BE(out, kZfob);
  writeU32BE(out, static_cast<uint32_t>(4 + packedSize));
  writeU32BE(out, static_cast<uint32_t>(objSize));
  std::fwrite(anim.packed.data(), 1, packedSize, out);
}

[[noreturn]] void refuseMixedAudio() {
  fatalError("failed check: the animation holds both direct-stream and track audio");
}

// An "IACT" whose body starts with the LE values 8, 46, 0 carries audio:
// with track_flags 0 it is part of the direct stream, otherwise a track
// chunk. Any other "IACT" is left in place (false).
bool takeIactChunk(Animation& anim, FrameInfo& info, int32_t frame, uint32_t size) {
  FILE* in = anim.input.get();
  if (size < 8) return false;  // too short to hold the three values
  const off_t body = ftello(in);
  const uint16_t a = readU16LE(in);
  const uint16_t b = readU16LE(in);
  const uint16_t c = readU16LE(in);
  const uint16_t trackFlags = readU16LE(in);
  if (a != 8 || b != 46 || c != 0) {
    fseeko(in, body, SEEK_SET);
    return false;
  }
  if (trackFlags == 0) {
    if (anim.hasAudio) refuseMixedAudio();
    anim.directStream = true;
    decodeIactStream(in, size, anim.outDir, anim.name);
  } else {
    if (anim.directStream) refuseMixedAudio();
    captureImusChunk(in, size, anim.outDir, anim.name, trackFlags, frame);
    anim.hasAudio = true;
    anim.fps = 12;
  }
  skipPadByte(in, size);
  info.iactBytes += paddedSize(size) + 8;
  return true;
}

void takePsadChunk(Animation& anim, FrameInfo& info, int32_t frame, uint32_t size) {
  if (anim.directStream) refuseMixedAudio();
  capturePsadChunk(anim.input.get(), size, anim.outDir, anim.name, frame);
  skipPadByte(anim.input.get(), size);
  info.psadBytes += paddedSize(size) + 8;
  anim.hasAudio = true;
  anim.fps = 10;
}

// One frame: its "FRME" header, then its chunks up to the next "FRME" tag
// or the end of the file.
void walkFrame(Animation& anim, int32_t frame) {
  FILE* in = anim.input.get();
  FILE* out = anim.output.get();
  FrameInfo& info = anim.frames[static_cast<size_t>(frame)];
  if (readU32BE(in) != kFrme) failedCheck("tag == 'FRME'");
  writeU32BE(out, kFrme);
  info.frameSize = readU32BE(in);
  info.sizeFieldPos = positionOf(out);
  writeU32BE(out, info.frameSize);

  bool firstObjectDone = false;
  for (;;) {
    const uint64_t chunkStart = positionOf(in);
    const uint32_t tag = readU32BE(in);
    if (std::feof(in)) return;
    if (tag == kFrme) {
      fseeko(in, -4, SEEK_CUR);
      return;
    }
    const uint32_t size = readU32BE(in);
    checkChunkFits(chunkStart, anim.inputLength, tag, size);
    const bool withoutIndex = !anim.indexInput;
    if (tag == kFobj && !firstObjectDone) {
      firstObjectDone = true;
      compressFrameObject(anim, info, size);
    } else if (tag == kIact && withoutIndex && takeIactChunk(anim, info, frame, size)) {
      // taken out
    } else if (tag == kPsad && withoutIndex) {
      takePsadChunk(anim, info, frame, size);
    } else {
      copyChunk(anim, tag, size);
    }
  }
}

}  // namespace

void copyHeader(Animation& anim) {
  FILE* in = anim.input.get();
  FILE* out = anim.output.get();
  const uint32_t fileTag = readU32BE(in);
  anim.animSize = readU32BE(in);
  const uint32_t headerTag = readU32BE(in);
  const uint32_t headerSize = readU32BE(in);
  const uint16_t first = readU16BE(in);
  anim.frameCount = readU16LE(in);  // little-endian, unlike the fields around it
  const uint16_t third = readU16BE(in);

  if (headerSize < 6) {
    fatalError("failed check: the header chunk of %u bytes is too short for its 6 bytes of fields", headerSize);
  }
  const uint64_t framesStart = 16 + uint64_t{headerSize};
  if (framesStart > anim.inputLength) {
    fatalError("failed check: the header chunk of %u bytes runs past the end of the file", headerSize);
  }
  // Every frame takes at least its 8-byte "FRME" chunk header.
  const uint64_t rest = anim.inputLength - framesStart;
  if (8 * uint64_t{anim.frameCount} > rest) {
    fatalError("failed check: %u frames do not fit in the %llu bytes after the header", anim.frameCount,
               static_cast<unsigned long long>(rest));
  }

  writeU32BE(out, fileTag);
  writeU32BE(out, anim.animSize);
  writeU32BE(out, headerTag);
  writeU32BE(out, headerSize);
  writeU16BE(out, first);
  writeU16LE(out, anim.frameCount);
  writeU16BE(out, third);
  copyBytes(in, out, headerSize - 6);  // no pad byte is added or skipped
}

void walkFrames(Animation& anim) {
  anim.frames.assign(anim.frameCount, FrameInfo());
  Progress progress("frames", anim.frameCount);
  for (int32_t frame = 0; frame < anim.frameCount; ++frame) {
    std::printf("frame: %d\n", frame);
    walkFrame(anim, frame);
    progress.advance();
  }
}

int64_t fixFrameSizes(Animation& anim) {
  std::printf("Fixing frames header...\n");
  int64_t total = 0;
  for (const FrameInfo& info : anim.frames) {
    // A "ZFOB" takes 12 + L bytes where the "FOBJ" took 8 + U.
    const int64_t objectReduction =
        info.packedSize != 0 ? static_cast<int64_t>(info.objSize) - static_cast<int64_t>(info.packedSize) - 4 : 0;
    const int64_t reduction =
        objectReduction + static_cast<int64_t>(info.iactBytes) + static_cast<int64_t>(info.psadBytes);
    total += reduction;
    if (reduction != 0) {
      fseeko(anim.output.get(), static_cast<off_t>(info.sizeFieldPos), SEEK_SET);
      writeU32BE(anim.output.get(), static_cast<uint32_t>(static_cast<int64_t>(info.frameSize) - reduction));
    }
  }
  std::printf("done.\n");
  return total;
}

void fixAnimSize(Animation& anim, int64_t total) {
  std::printf("Fixing anim header...\n");
  fseeko(anim.output.get(), 4, SEEK_SET);
  writeU32BE(anim.output.get(), static_cast<uint32_t>(static_cast<int64_t>(anim.animSize) - total));
  std::printf("done.\n");
}

void fixFluOffsets(Animation& anim) {
  std::printf("Fixing flu offsets...\n");
  FILE* in = anim.indexInput.get();
  FILE* out = anim.indexOutput.get();
  fseeko(in, 0, SEEK_SET);
  copyToEnd(in, out);
  fseeko(out, kFluFrameTable, SEEK_SET);
  for (const FrameInfo& info : anim.frames) {
    writeU32LE(out, static_cast<uint32_t>(info.sizeFieldPos - 4));
  }
  std::printf("done.\n");
}

}  // namespace reel
