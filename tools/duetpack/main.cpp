// duetpack: converts the speech clusters and the music tracks of the
// two-CD sword game, in its main directory, into MP3 or Ogg Vorbis through
// the external encoders.
#include <cstring>
#include <vector>

#include "support/encoder/encoder.h"
#include "gamefiles.h"
#include "music.h"
#include "speech.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/jobs/job_runner.h"
#include "usage.h"

namespace {

struct RunChoice {
  EncoderKind kind = Mp3;
  bool convertSpeech = true;
  bool convertMusic = true;
  int firstOption = 1;  // the first argument after the mode words
};

// Mode words come first, in any number and order; the last encoder word wins.
RunChoice readModeWords(int argc, char** argv) {
  RunChoice choice;
  for (int& i = choice.firstOption; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--mp3") == 0) {
      choice.kind = Mp3;
    } else if (std::strcmp(word, "--vorbis") == 0) {
      choice.kind = Vorbis;
    } else if (std::strcmp(word, "--speech-only") == 0) {
      choice.convertMusic = false;
    } else if (std::strcmp(word, "--music-only") == 0) {
      choice.convertSpeech = false;
    } else {
      break;
    }
  }
  return choice;
}

// The option parsers expect an input as the last argument and this tool
// takes none, so they see the arguments with "dummy" appended.
Encoder parseEncoderOptions(int argc, char** argv, const RunChoice& choice) {
  char dummy[] = "dummy";
  std::vector<char*> args(argv, argv + argc);
  args.push_back(dummy);
  const int count = argc + 1;
  Encoder encoder;
  encoder.kind = choice.kind;
  encoder.settings = choice.kind == Vorbis ? parseVorbisArgs(count, args.data(), choice.firstOption, printUsageText)
                                           : parseMp3Args(count, args.data(), choice.firstOption, printUsageText);
  return encoder;
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "duetpack", printUsageText);
  const RunChoice choice = readModeWords(argc, argv);
  const char* speechEncoderOutput = choice.kind == Vorbis ? "tempfile.ogg" : "tempfile.mp3";
  const Encoder encoder = parseEncoderOptions(argc, argv, choice);
  checkGameFiles(choice.convertSpeech, choice.convertMusic);
  if (!choice.convertSpeech && !choice.convertMusic) exitProgram(0);
  JobRunner jobs(encoder.settings.jobs);
  const DirectoryLock lock(".", speechTemporaries(speechEncoderOutput, jobs.slots()));
  if (choice.convertSpeech) checkSpeechRoom(choice.kind);
  // A cluster whose output cannot be created is skipped, and the rest still
  // converted, but the run has not done its work.
  bool allCreated = true;
  if (choice.convertSpeech) allCreated = convertSpeech(encoder, speechEncoderOutput, jobs);
  if (choice.convertMusic) convertMusic(encoder, jobs);
  exitProgram(allCreated ? 0 : 1);
}
