// Where the game's speech clusters and music tracks lie, and the check that they are there.
#include "gamefiles.h"

#include "endings.h"
#include "music_table.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"

// Builds the paths of the speech and music files and checks, before anything is converted, that
// the wanted kinds are present. The check tries to open files under these same paths, relative to
// the current directory, and is satisfied by one file of each wanted kind.
std::string speechClusterPath(int cd, const char* extension) {
  return "SPEECH/SPEECH" + std::to_string(cd) + "." + extension;
}

std::string musicTrackPath(const char* name, const char* extension) {
  return std::string("MUSIC/") + name + "." + extension;
}

bool canOpen(const std::string& path) { return InputFile(path).isOpen(); }

namespace {

// Either cluster is enough, so a run with the files of one CD goes on.
bool anySpeechCluster() { return canOpen(speechClusterPath(1, "CLU")) || canOpen(speechClusterPath(2, "CLU")); }

bool anyCheckedMusicTrack() {
  // Only the first kCheckedMusicTracks rows count: a later track that is present does not satisfy
  // the check.
  for (int n = 0; n < kCheckedMusicTracks; ++n) {
    if (canOpen(musicTrackPath(kMusicTracks[n].name, "WAV"))) return true;
  }
  return false;
}

}  // namespace

void checkGameFiles(bool speech, bool music) {
  // Collects the result of both checks, so that a run lacking speech and music prints both
  // instructions before it ends.
  bool missing = false;
  if (speech && !anySpeechCluster()) {
    std::printf("Unable to find speech files.\n");
    std::printf("Please copy the SPEECH.CLU files from Broken Sword CD1 and CD2\n");
    std::printf("into the \"SPEECH\" subdirectory and rename them to\n");
    std::printf("SPEECH1.CLU and SPEECH2.CLU\n\n");
    std::printf("If your OS is case-sensitive, make sure the filenames\n");
    std::printf("and directorynames are all upper-case.\n\n");
    missing = true;
  }
  if (music && !anyCheckedMusicTrack()) {
    std::printf("Unable to find music files.\n");
    std::printf("Please copy the music files from Broken Sword CD1 and CD2\n");
    std::printf("into the \"MUSIC\" subdirectory.\n");
    std::printf("If your OS is case-sensitive, make sure the filenames\n");
    std::printf("and directorynames are all upper-case.\n");
    missing = true;
  }
  if (missing) {
    endRun(kGameFilesMissing);
  }
}
