// The music pass: every track of the built-in table, encoded from its WAVE file.
#include "music.h"

#include <cstdio>

#include "gamefiles.h"
#include "music_table.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"

// A track that stands more than once in the table is encoded again to the
// same output; the runner starts that job only after the earlier one ended.
// The encoder writes the output itself, a final output of the run's: until
// its job is done, a file that stood under the name before is kept aside.
void convertMusic(const Encoder& encoder, JobRunner& jobs) {
  const char* extension = encoder.kind == Vorbis ? "OGG" : "MP3";
  jobs.expect(kMusicTrackCount, "sounds");
  for (int n = 1; n <= kMusicTrackCount; ++n) {
    const MusicTrack& track = kMusicTracks[n - 1];
    const std::string input = musicTrackPath(track.name, "WAV");
    jobs.begin();
    const InputFile wave(input);
    if (wave.isOpen()) {
      const std::string output = musicTrackPath(track.name, extension);
      std::printf("encoding file (%3d/%d) %s -> %s.%s\n", n, kMusicTrackCount, track.name, track.name, extension);
      Job job = encoderJob(input.c_str(), 0, 0, output.c_str(), encoder, n, nullptr);
      job.finalOutput = true;
      jobs.submit(std::move(job));
      continue;
    }
    if (!track.mayBeMissing) {
      std::printf("unable to open file \"%s\"\n", input.c_str());
      printFileReason(input, wave.error());
    }
    jobs.submit(Job{});
  }
  jobs.finish();
}
