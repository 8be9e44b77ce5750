// Animation rewrite: header copy, frame walk, frame object compression and
// the fixing passes.
#include "animation.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"
#include "support/core/platform.h"
#include "support/jobs/job_runner.h"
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
  writeU8(out, static_cast<uint32_t>(padByte(in)));
}

void skipPadByte(FILE* in, uint32_t size) {
  if (size & 1) padByte(in);
}

uint64_t paddedSize(uint32_t size) { return uint64_t{size} + (size & 1); }

void copyChunk(Animation& anim, FILE* out, uint32_t tag, uint32_t size) {
  writeU32BE(out, tag);
  writeU32BE(out, size);
  copyBytes(anim.input.stream(), out, size);
  copyPadByte(anim.input.stream(), out, size);
}

// Reads a "FOBJ" body of `size` bytes and its pad byte into `object`.
void readFrameObject(FILE* in, uint32_t size, std::vector<unsigned char>& object) {
  const uint64_t objSize = paddedSize(size);
  if (objSize > UINT32_MAX) {
    fatalError("failed check: the frame object of %u bytes and its pad byte do not fit in a chunk", size);
  }
  object.resize(objSize);
  const size_t got = readBytes(in, object.data(), size);
  if (got != size) failedCheck("the frame object could not be read whole");
  if (objSize != size) object[size] = static_cast<unsigned char>(padByte(in));
}

// compress2 at level 9, with lengths beyond zlib's uLong (32 bits on 64-bit
// Windows): the stream is given its input and its room in pieces that a
// uInt holds, as compress2 does. `length` is the room at `out`, then what
// was written there.
bool compressWhole(const unsigned char* in, uint64_t inLength, unsigned char* out, uint64_t& length) {
  constexpr uint64_t kPiece = UINT32_MAX;
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(in);
  stream.next_out = out;
  uint64_t inLeft = inLength;
  uint64_t roomLeft = length;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_out == 0) {
      stream.avail_out = static_cast<uInt>(std::min(roomLeft, kPiece));
      roomLeft -= stream.avail_out;
    }
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
      inLeft -= stream.avail_in;
    }
    status = deflate(&stream, inLeft > 0 ? Z_NO_FLUSH : Z_FINISH);
  }
  length -= roomLeft + stream.avail_out;
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

// Deflates a frame object at level 9 into `packed`; `length` becomes the
// stream's length made even by a zero byte. Returns why that failed, in
// the words of the run's end, or nothing.
std::string deflateObject(const std::vector<unsigned char>& object, std::vector<unsigned char>& packed,
                          uint64_t& length) {
  uint64_t packedLength = object.size() + object.size() / 9 + 100;
  packed.resize(packedLength);
  if (!compressWhole(object.data(), object.size(), packed.data(), packedLength)) {
    return "compression error";
  }
  length = packedLength + (packedLength & 1);
  if (length != packedLength) packed[packedLength] = 0;
  if (length > UINT32_MAX - 4) {
    return formatText("failed check: the compressed frame object of %llu bytes does not fit in a chunk",
                      static_cast<unsigned long long>(length));
  }
  return "";
}

// "ZFOB": BE size 4 + L, BE uncompressed size U, then L bytes: the zlib
// stream and a zero byte when its length is odd. U is the "FOBJ" body with
// its pad byte, so the size field counts the chunk's own padding.
void writeZfob(FILE* out, FrameInfo& info, uint64_t objSize, const std::vector<unsigned char>& packed,
               uint64_t packedSize) {
  info.objSize = objSize;
  info.packedSize = packedSize;
  writeU32BE(out, kZfob);
  writeU32BE(out, static_cast<uint32_t>(4 + packedSize));
  writeU32BE(out, static_cast<uint32_t>(objSize));
  std::fwrite(packed.data(), 1, packedSize, out);
}

void compressFrameObject(Animation& anim, FrameInfo& info, uint32_t size) {
  readFrameObject(anim.input.stream(), size, anim.object);
  uint64_t packedSize = 0;
  const std::string failure = deflateObject(anim.object, anim.packed, packedSize);
  if (!failure.empty()) fatalError("%s", failure.c_str());
  writeZfob(anim.output.stream(), info, anim.object.size(), anim.packed, packedSize);
}

// A frame walked while the frames before it are still being deflated: what
// it writes is held in memory, with the place of its "ZFOB", until its turn.
struct HeldFrame {
  explicit HeldFrame(int32_t number) : frame(number), stream(memory.stream()) {
    if (!stream) fatalError("cannot hold frame %d in memory", number);
  }
  HeldFrame(const HeldFrame&) = delete;
  HeldFrame& operator=(const HeldFrame&) = delete;

  const int32_t frame;
  platform::MemoryStream memory;
  FILE* const stream;
  int64_t objectAt = -1;  // where the "ZFOB" goes; -1 while the frame object is not read
  std::vector<unsigned char> object;  // freed once deflated
  uint64_t objSize = 0;
  std::vector<unsigned char> packed;
  uint64_t packedSize = 0;
  std::string failure;  // why the frame object could not be deflated
};

void deflateHeld(HeldFrame& held) {
  held.failure = deflateObject(held.object, held.packed, held.packedSize);
  held.objSize = held.object.size();
  std::vector<unsigned char>().swap(held.object);
}

// Writes a held frame to the output as far as it was walked. A frame object
// that could not be deflated ends the run after the bytes before it, where
// a run of one would have ended.
void writeHeld(Animation& anim, HeldFrame& held) {
  const std::string_view bytes = held.memory.bytes();
  FILE* out = anim.output.stream();
  FrameInfo& info = anim.frames[static_cast<size_t>(held.frame)];
  info.sizeFieldPos += positionOf(out);  // it was the position in the held bytes
  const size_t split = held.objectAt < 0 ? bytes.size() : static_cast<size_t>(held.objectAt);
  std::fwrite(bytes.data(), 1, split, out);
  if (held.objectAt < 0) return;
  if (!held.failure.empty()) fatalError("%s", held.failure.c_str());
  writeZfob(out, info, held.objSize, held.packed, held.packedSize);
  std::fwrite(bytes.data() + split, 1, bytes.size() - split, out);
}

// In a run of one the frame is written as it is walked (none is held).
// Otherwise it becomes a job: walked into memory while the frames before it
// are deflated, its object deflated on a worker, and written in its turn;
// what it prints is shown in its turn too.
std::shared_ptr<HeldFrame> holdFrame(Animation& anim, int32_t frame, JobRunner& jobs) {
  if (jobs.slots() == 1) return nullptr;
  jobs.begin();
  auto held = std::make_shared<HeldFrame>(frame);
  jobs.whenEndedInPreparation([&anim, held] {
    if (held->objectAt >= 0) deflateHeld(*held);
    writeHeld(anim, *held);
  });
  return held;
}

void submitFrame(Animation& anim, const std::shared_ptr<HeldFrame>& held, JobRunner& jobs) {
  Job job;
  if (held->objectAt >= 0) {
    job.work = [held] {
      deflateHeld(*held);
      return held->failure;
    };
    job.rejected = [&anim, held](const std::string&) { writeHeld(anim, *held); };  // ends the run
  }
  job.done = [&anim, held] { writeHeld(anim, *held); };
  jobs.submit(std::move(job));
}

[[noreturn]] void refuseMixedAudio() {
  fatalError("failed check: the animation holds both direct-stream and track audio");
}

// An "IACT" whose body starts with the LE values 8, 46, 0 carries audio:
// with track_flags 0 it is part of the direct stream, otherwise a track
// chunk. Any other "IACT" is left in place (false).
bool takeIactChunk(Animation& anim, FrameInfo& info, int32_t frame, uint32_t size) {
  FILE* in = anim.input.stream();
  if (size < 8) return false;  // too short to hold the three values
  const off_t body = ftello(in);
  ByteReader head(in, 8, "IACT chunk");
  const uint16_t a = head.u16le();
  const uint16_t b = head.u16le();
  const uint16_t c = head.u16le();
  const uint16_t trackFlags = head.u16le();
  if (a != 8 || b != 46 || c != 0) {
    fseeko(in, body, SEEK_SET);
    return false;
  }
  if (trackFlags == 0) {
    if (anim.hasAudio) refuseMixedAudio();
    anim.directStream = true;
    decodeIactStream(anim.wav, in, size, anim.outDir, anim.name);
  } else {
    if (anim.directStream) refuseMixedAudio();
    captureImusChunk(anim.tracks, in, size, anim.outDir, anim.name, trackFlags, frame);
    anim.hasAudio = true;
    anim.fps = 12;
  }
  skipPadByte(in, size);
  info.iactBytes += paddedSize(size) + 8;
  return true;
}

void takePsadChunk(Animation& anim, FrameInfo& info, int32_t frame, uint32_t size) {
  if (anim.directStream) refuseMixedAudio();
  capturePsadChunk(anim.tracks, anim.input.stream(), size, anim.outDir, anim.name, frame);
  skipPadByte(anim.input.stream(), size);
  info.psadBytes += paddedSize(size) + 8;
  anim.hasAudio = true;
  anim.fps = 10;
}

// One frame: its "FRME" header, then its chunks up to the next "FRME" tag
// or the end of the file; written to the output, or held.
void walkFrame(Animation& anim, int32_t frame, HeldFrame* held) {
  FILE* in = anim.input.stream();
  FILE* out = held ? held->stream : anim.output.stream();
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
    const bool withoutIndex = !anim.indexInput.isOpen();
    if (tag == kFobj && !firstObjectDone) {
      firstObjectDone = true;
      if (held) {
        readFrameObject(in, size, held->object);
        held->objectAt = static_cast<int64_t>(positionOf(out));
      } else {
        compressFrameObject(anim, info, size);
      }
    } else if (tag == kIact && withoutIndex && takeIactChunk(anim, info, frame, size)) {
      // taken out
    } else if (tag == kPsad && withoutIndex) {
      takePsadChunk(anim, info, frame, size);
    } else {
      copyChunk(anim, out, tag, size);
    }
  }
}

}  // namespace

void copyHeader(Animation& anim) {
  FILE* in = anim.input.stream();
  FILE* out = anim.output.stream();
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

void walkFrames(Animation& anim, JobRunner& jobs) {
  anim.frames.assign(anim.frameCount, FrameInfo());
  jobs.expect(anim.frameCount, "frames");
  for (int32_t frame = 0; frame < anim.frameCount; ++frame) {
    const std::shared_ptr<HeldFrame> held = holdFrame(anim, frame, jobs);
    std::printf("frame: %d\n", frame);
    walkFrame(anim, frame, held.get());
    if (held) {
      submitFrame(anim, held, jobs);
    } else {
      jobs.inTurn(nullptr);  // written as it was walked; it counts in its turn
    }
  }
  jobs.finish();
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
      fseeko(anim.output.stream(), static_cast<off_t>(info.sizeFieldPos), SEEK_SET);
      writeU32BE(anim.output.stream(), static_cast<uint32_t>(static_cast<int64_t>(info.frameSize) - reduction));
    }
  }
  std::printf("done.\n");
  return total;
}

void fixAnimSize(Animation& anim, int64_t total) {
  std::printf("Fixing anim header...\n");
  fseeko(anim.output.stream(), 4, SEEK_SET);
  writeU32BE(anim.output.stream(), static_cast<uint32_t>(static_cast<int64_t>(anim.animSize) - total));
  std::printf("done.\n");
}

void fixFluOffsets(Animation& anim) {
  std::printf("Fixing flu offsets...\n");
  FILE* in = anim.indexInput.stream();
  FILE* out = anim.indexOutput.stream();
  fseeko(in, 0, SEEK_SET);
  copyToEnd(in, out);
  fseeko(out, kFluFrameTable, SEEK_SET);
  for (const FrameInfo& info : anim.frames) {
    writeU32LE(out, static_cast<uint32_t>(info.sizeFieldPos - 4));
  }
  std::printf("done.\n");
}

}  // namespace reel
