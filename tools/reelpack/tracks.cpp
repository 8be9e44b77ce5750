// Audio track capture: the track table, the "iMUS" and "SAUD" headers, and
// the raw sample bytes of every track chunk appended to its track file.
#include "tracks.h"

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"

namespace reel {

namespace {

constexpr uint32_t kImus = fourcc("iMUS");
constexpr uint32_t kMap = fourcc("MAP ");
constexpr uint32_t kFrmt = fourcc("FRMT");
constexpr uint32_t kText = fourcc("TEXT");
constexpr uint32_t kRegn = fourcc("REGN");
constexpr uint32_t kStop = fourcc("STOP");
constexpr uint32_t kData = fourcc("DATA");
constexpr uint32_t kSaud = fourcc("SAUD");
constexpr uint32_t kStrk = fourcc("STRK");
constexpr uint32_t kSdat = fourcc("SDAT");

enum class HeaderKind { Imus, Saud };

// One nested chunk header inside a first track chunk: tag and big-endian size.
struct SubChunk {
  uint32_t tag;
  uint32_t size;
};

SubChunk readSubChunk(ByteReader& body) {
  SubChunk sub;
  sub.tag = body.u32be();
  sub.size = body.u32be();
  return sub;
}

void expectTag(const SubChunk& sub, uint32_t tag, const char* check) {
  if (sub.tag != tag) failedCheck(check);
}

void readImusHeader(ByteReader& body, AudioTrack& track) {
  expectTag(readSubChunk(body), kImus, "tag == 'iMUS'");
  expectTag(readSubChunk(body), kMap, "tag == 'MAP '");  // its sub-chunks follow directly
  expectTag(readSubChunk(body), kFrmt, "tag == 'FRMT'");
  body.skip(8);
  track.bitsPerSample = static_cast<int32_t>(body.u32be());
  track.sampleRate = static_cast<int32_t>(body.u32be());
  track.stereo = body.u32be() == 2;

  SubChunk sub = readSubChunk(body);
  for (int texts = 0; texts < 2 && sub.tag == kText; ++texts) {
    body.skip(sub.size);
    sub = readSubChunk(body);
  }
  expectTag(sub, kRegn, "tag == 'REGN'");
  body.skip(8);
  sub = readSubChunk(body);
  if (sub.tag == kText) {
    body.skip(sub.size);
    sub = readSubChunk(body);
    if (sub.tag == kRegn) {
      body.skip(8);
      sub = readSubChunk(body);
    }
  }
  if (sub.tag == kStop) {
    body.skip(4);
    sub = readSubChunk(body);
  }
  expectTag(sub, kData, "tag == 'DATA'");  // the sample data starts here
}

void readSaudHeader(ByteReader& body) {
  expectTag(readSubChunk(body), kSaud, "tag == 'SAUD'");
  const SubChunk strk = readSubChunk(body);
  expectTag(strk, kStrk, "tag == 'STRK'");
  body.skip(strk.size);
  expectTag(readSubChunk(body), kSdat, "tag == 'SDAT'");
}

// The first free slot whose start frame and track number both differ from
// the new track's. Free slots hold -1 and 0, so track number 0 finds none.
AudioTrack* allocTrackSlot(AudioTracks& tracks, int32_t trackId, int32_t frame) {
  for (AudioTrack& track : tracks) {
    if (!track.used && track.startFrame != frame && track.trackId != trackId) return &track;
  }
  return nullptr;
}

// The temporary file is named by start frame and track number: a second
// track under the same pair would overwrite the first one's file.
void checkNewTrackName(const AudioTracks& tracks, int32_t trackId, int32_t frame) {
  for (const AudioTrack& track : tracks) {
    if (track.used && track.startFrame == frame && track.trackId == trackId) {
      fatalError("failed check: track %d starts a second time in frame %d, where its temporary file is taken",
                 trackId, frame);
    }
  }
}

AudioTrack* findOpenTrack(AudioTracks& tracks, int32_t trackId) {
  for (AudioTrack& track : tracks) {
    if (track.used && track.trackId == trackId && track.file.isOpen()) return &track;
  }
  return nullptr;
}

// The per-chunk records have room for the indices below the chunk count.
void checkChunkIndex(int32_t chunkIndex, int32_t trackId, int32_t chunkCount) {
  if (chunkIndex >= chunkCount) {
    fatalError("failed check: chunk index %d of track %d is not below its chunk count %d", chunkIndex, trackId,
               chunkCount);
  }
}

// The shared core of both chunk kinds; `body` holds the chunk's header (on
// its first chunk) and its sample bytes.
void appendTrackChunk(AudioTracks& tracks, int32_t chunkIndex, int32_t trackId, int32_t frame, int32_t chunkCount,
                      ByteReader& body, const std::string& outDir, const std::string& name, int32_t volume,
                      int32_t pan, HeaderKind kind) {
  AudioTrack* track = nullptr;
  if (chunkIndex == 0) {
    checkChunkIndex(chunkIndex, trackId, chunkCount);
    checkNewTrackName(tracks, trackId, frame);
    track = allocTrackSlot(tracks, trackId, frame);
    if (!track) failedCheck("audioTrack");
    track->startFrame = frame;
    track->trackId = trackId;
    track->used = true;
    track->chunkCount = chunkCount;
    if (kind == HeaderKind::Imus) {
      readImusHeader(body, *track);
    } else {
      track->bitsPerSample = 8;
      track->stereo = false;
      track->sampleRate = 22050;
      readSaudHeader(body);
    }
    const std::string path = trackFileName(outDir, name, *track);
    track->kept = KeptForRemoval(path, Leftover::Temporary);
    track->file = WrittenFile::scratch(path, &kTrackFileFailure);
  } else {
    track = findOpenTrack(tracks, trackId);
    if (!track) failedCheck("audioTrack");
    checkChunkIndex(chunkIndex, trackId, track->chunkCount);
  }
  const int64_t sampleBytes = static_cast<int64_t>(body.size());
  body.copyRest(track->file.stream());
  TrackChunk& chunk = track->chunks[chunkIndex];
  chunk.volume = volume;
  chunk.pan = pan;
  chunk.size = decodedSize(*track, sampleBytes);
  if (chunkIndex + 1 == track->chunkCount) {
    track->file.commit();  // no further chunk finds the track
  }
}

}  // namespace

int64_t decodedSize(const AudioTrack& track, int64_t rawBytes) {
  int64_t size = rawBytes;
  if (track.bitsPerSample == 8) size *= 2;
  if (track.bitsPerSample == 12) size = size / 3 * 4;
  if (!track.stereo) size *= 2;
  if (track.sampleRate == 11025) size *= 2;
  return size;
}

std::string trackFileName(const std::string& dir, const std::string& name, const AudioTrack& track) {
  return pathIn(dir, formatText("%s_%04d_%03d.tmp", name.c_str(), track.startFrame, track.trackId));
}

void captureImusChunk(AudioTracks& tracks, FILE* in, uint32_t size, const std::string& outDir,
                      const std::string& name, uint16_t trackFlags, int32_t frame) {
  ByteReader body(in, size - 8u, "IACT track chunk");
  const int32_t trackNumber = body.u16le();
  const int32_t chunkIndex = body.u16le();
  const int32_t chunkCount = body.u16le();
  body.u32le();  // not used

  int32_t offset = 0;
  int32_t volume = 127;
  if (trackFlags >= 1 && trackFlags <= 3) {
    offset = 100 * trackFlags;
  } else if (trackFlags >= 100 && trackFlags <= 163) {
    offset = 400;
    volume = 2 * trackFlags - 200;
  } else if (trackFlags >= 200 && trackFlags <= 263) {
    offset = 500;
    volume = 2 * trackFlags - 400;
  } else if (trackFlags >= 300 && trackFlags <= 363) {
    offset = 600;
    volume = 2 * trackFlags - 600;
  } else {
    endRun(kBadTrackFlags, trackFlags);
  }
  appendTrackChunk(tracks, chunkIndex, trackNumber + offset, frame, chunkCount, body, outDir, name, volume, 0,
                   HeaderKind::Imus);
}

void capturePsadChunk(AudioTracks& tracks, FILE* in, uint32_t size, const std::string& outDir,
                      const std::string& name, int32_t frame) {
  ByteReader body(in, size, "PSAD chunk");
  const int32_t trackNumber = body.u16le();
  const int32_t chunkIndex = body.u16le();
  const int32_t chunkCount = body.u16le();
  body.u16le();  // not used
  const int32_t volume = body.u8();
  const int32_t pan = body.u8();
  appendTrackChunk(tracks, chunkIndex, trackNumber, frame, chunkCount, body, outDir, name, volume, pan,
                   HeaderKind::Saud);
}

}  // namespace reel
