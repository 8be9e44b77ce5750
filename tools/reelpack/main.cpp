// reelpack: rewrites an animation with the first frame object of every
// frame deflated; for an animation without an index file it also takes the
// audio out into a WAV file and has it encoded to Ogg Vorbis.
#include <cstdio>
#include <cstring>
#include <string>

#include "animation.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/files.h"
#include "support/core/input_file.h"
#include "support/core/pathname.h"
#include "support/core/written_file.h"
#include "support/jobs/job_runner.h"
#include "tracks.h"
#include "wav.h"

using namespace reel;

namespace {

struct RunPaths {
  std::string inputDir;
  std::string outputDir;
  std::string name;  // the input file name up to its last '.'
  std::string inputAnim() const { return pathIn(inputDir, name + ".san"); }
  std::string outputAnim() const { return pathIn(outputDir, name + ".san"); }
  std::string inputIndex() const { return pathIn(inputDir, name + ".flu"); }
  std::string outputIndex() const { return pathIn(outputDir, name + ".flu"); }
};

void printUsageText(const char* program) {
  std::printf("\nUsage: %s <inputfile> <inputdir> <outputdir>\n", program);
  printOptionLines(stdout, "\nParams:", " ", 13,
                   {{"--jobs <n>", "deflate <n> frame objects at once (0: one per processor) (default:1)"},
                    {"", "(it must be the first parameter)"},
                    kHelpOption,
                    kVersionOption});
}

// "--jobs N" before the three arguments: the count of frame objects deflated
// at once; then "--" may end the options. Returns the index of the first of
// the three.
int readJobCount(int argc, char** argv, int& jobs) {
  if (argc < 2 || std::strcmp(argv[1], "--jobs") != 0) return skipEndOfOptions(argc, argv, 1);
  if (argc < 3 || !parseJobCount(argv[2], jobs)) endWithUsage(printUsageText, argv[0]);
  return skipEndOfOptions(argc, argv, 3);
}

RunPaths composePaths(const std::string& inputFile, const std::string& inputDir, const std::string& outputDir) {
  const size_t dot = inputFile.rfind('.');
  return RunPaths{inputDir, outputDir, dot == std::string::npos ? inputFile : inputFile.substr(0, dot)};
}

// The output animation is created before the input is read: writing into
// the input directory would destroy the input.
void refuseSameDirectory(const RunPaths& paths) {
  if (sameFile(paths.inputDir, paths.outputDir)) {
    endRun(kSameDirectory, paths.outputDir.c_str(), paths.inputDir.c_str());
  }
  if (sameFile(paths.inputAnim(), paths.outputAnim()) || sameFile(paths.inputIndex(), paths.outputIndex())) {
    endRun(kWouldOverwrite, paths.outputDir.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "reelpack", printUsageText);
  int jobCount = 1;
  const int first = readJobCount(argc, argv, jobCount);
  if (argc - first < 3) endWithUsage(printUsageText, argv[0]);
  const RunPaths paths = composePaths(argv[first], argv[first + 1], argv[first + 2]);
  refuseSameDirectory(paths);
  // The temporary track files are written into the output directory.
  const DirectoryLock lock(paths.outputDir, {});

  Animation anim;
  anim.outDir = paths.outputDir;
  anim.name = paths.name;
  hintOnFailure(paths.inputAnim(), {"animation", "indexed-animation"});
  anim.input = InputFile(paths.inputAnim(), &kFileFailure);
  anim.inputLength = anim.input.size();
  anim.output = WrittenFile::output(paths.outputAnim(), &kFileFailure);
  anim.indexInput = InputFile(paths.inputIndex());
  if (anim.indexInput.isOpen()) anim.indexOutput = WrittenFile::output(paths.outputIndex(), &kFileFailure);

  copyHeader(anim);
  {
    JobRunner jobs(jobCount);
    walkFrames(anim, jobs);
  }

  if (anim.hasAudio) {
    decodeTrackFiles(anim.tracks, paths.outputDir, paths.name);
    mixTracks(anim.wav, anim.tracks, paths.outputDir, paths.name, anim.frameCount, anim.fps);
  }
  if (anim.wav.isOpen()) {
    writeWavHeader(anim.wav);
    encodeWav(wavPath(paths.outputDir, paths.name));
  }

  anim.input.close();
  const int64_t total = fixFrameSizes(anim);
  fixAnimSize(anim, total);
  if (anim.indexInput.isOpen()) {
    fixFluOffsets(anim);
    anim.indexInput.close();
    anim.indexOutput.commit();
  }
  anim.output.commit();
  std::printf("compression done.\n");
  exitProgram(0);
}
