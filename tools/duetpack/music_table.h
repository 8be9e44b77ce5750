// The built-in table of the game's music tracks.
#pragma once

#include <cstdint>

// One track: its base name (at most 7 characters, NUL-padded to 8), and
// whether it may be missing from the game's directory without a message.
struct MusicTrack {
  char name[8];
  uint32_t mayBeMissing;
};

constexpr int kMusicTrackCount = 269;
// Only the first tracks (1M2 to 1M22) are looked for before the passes.
constexpr int kCheckedMusicTracks = 20;

extern const MusicTrack kMusicTracks[kMusicTrackCount];
