// The music pass: every track of the built-in table, encoded from its WAVE file.
#include "music.h"

#include <cstdio>
#include <memory>

#include "gamefiles.h"
#include "music_table.h"
#include "support/core/interruption.h"

// A track that stands more than once in the table is encoded again to the
// same output; the runner starts that job only after the earlier one ended.
// The encoder writes the output itself: until it is done, an interruption
// removes what it has written.
void convertMusic(EncoderKind kind, JobRunner& jobs) {
  const char* extension = kind == Vorbis ? "OGG" : "MP3";
  jobs.expect(kMusicTrackCount, "sounds");
  for (int n = 1; n <= kMusicTrackCount; ++n) {
    const MusicTrack& track = kMusicTracks[n - 1];
    const std::string input = musicTrackPath(track.name, "WAV");
    jobs.begin();
    if (canOpen(input)) {
      const std::string output = musicTrackPath(track.name, extension);
      std::printf("encoding file (%3d/%d) %s -> %s.%s\n", n, kMusicTrackCount, track.name, track.name, extension);
      const auto kept = std::make_shared<KeptForRemoval>(output, Leftover::Temporary);
      jobs.submit(encoderJob(input.c_str(), 0, 0, output.c_str(), kind, n, [kept] { kept->forget(); }));
      continue;
    }
    if (!track.mayBeMissing) {
      std::printf("unable to open file \"%s\"\n", input.c_str());
    }
    jobs.submit(Job{});
  }
  jobs.finish();
}
