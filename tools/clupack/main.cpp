// clupack: converts a cluster of delta-coded speech into a cluster of MP3,
// Ogg Vorbis or FLAC streams, through the external encoders.
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cluster.h"
#include "extract-common/command_line.h"
#include "extract-common/encoder.h"
#include "support/byteio.h"
#include "support/command_options.h"
#include "support/diagnostics.h"
#include "support/filecopy.h"
#include "support/jobs.h"
#include "support/scoped_file.h"
#include "support/unsafe_names.h"

namespace {

const char* const kIndexFile = "tempfile.idx";
const char* const kDataFile = "tempfile.dat";
const char* const kWaveFile = "tempfile.wav";
// Deleted in this order at the end of a run, whatever the encoder kind.
const char* const kTemporaryFiles[] = {kDataFile,      kIndexFile,     "tempfile.mp3",
                                       "tempfile.ogg", "tempfile.fla", kWaveFile};
// Each encoder job slot has its own of these; slot 0 has the names above.
const std::vector<std::string> kPerSoundFiles = {kWaveFile, "tempfile.mp3", "tempfile.ogg", "tempfile.fla"};

// Every temporary file of a run with `slots` encoder jobs.
std::vector<std::string> temporaryFiles(int slots) {
  std::vector<std::string> names(std::begin(kTemporaryFiles), std::end(kTemporaryFiles));
  for (const std::string& name : extraSlotNames(kPerSoundFiles, slots)) names.push_back(name);
  return names;
}

// The tool writes its temporary files and its output into the current
// directory: none of them may be the input, and the output may not be a name
// that the clean-up deletes.
void refuseUnsafeInput(const std::string& input, const std::string& output, int slots) {
  if (output.empty()) {
    std::printf("The input path %s does not end in a file name\n", input.c_str());
    exitProgram(1);
  }
  ::refuseUnsafeNames(input, output, temporaryFiles(slots));
}

// Appends the whole named file to `out`; returns its size as measured before copying.
uint32_t appendFile(FILE* out, const char* name) {
  const ScopedFile in = openScoped(name, "rb");
  if (!in) {
    std::printf("Can't open file %s for reading!\n", name);
    exitProgram(-1);
  }
  const uint32_t size = streamSize(in.get());
  copyToEnd(in.get(), out);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "clupack", printUsageText);
  const EncoderKind kind = parseEncoderCommandLine(argc, argv);
  JobRunner jobs(encoderSettings.jobs);

  const std::string inputPath = argv[argc - 1];
  const std::string outputName = clusterOutputName(inputPath, kind);
  refuseUnsafeInput(inputPath, outputName, jobs.slots());

  const ScopedFile inputFile = openScoped(inputPath.c_str(), "rb");
  FILE* input = inputFile.get();
  if (!input) {
    std::printf("Cannot open file: %s\n", inputPath.c_str());
    exitProgram(1);
  }
  const uint32_t count = readU32LE(input);
  if (readU32BE(input) != kClusterSignature) {
    std::printf("This doesn't look like a cluster file\n");
    exitProgram(1);
  }
  checkClusterBounds(input, count, streamLength(input));
  jobs.expect(count, "sounds");

  ScopedFile indexFile = createOrExit(kIndexFile);
  ScopedFile dataFile = createOrExit(kDataFile);
  FILE* index = indexFile.get();
  FILE* data = dataFile.get();
  writeU32LE(index, count);
  writeU32BE(index, kClusterSignature);
  writeU32BE(index, kClusterSignature);

  // Index entries and encoded streams are appended as the jobs finish, in entry order.
  uint32_t offset = 12 + 12 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const ClusterEntry entry = readClusterEntry(input, i);
    if (entry.empty()) {
      jobs.inTurn([index] {
        writeU32LE(index, 0);
        writeU32LE(index, 0);
        writeU32LE(index, 0);
      });
      continue;
    }
    const int slot = jobs.begin();
    const std::string wavName = slotName(kWaveFile, slot);
    const std::string encodedName = slotName(encoderSettings.encoderOutputName, slot);
    ScopedFile wav = rewriteOrExit(wavName.c_str());
    writeDecodedWave(input, entry, wav.get());
    closeRewrittenOrExit(std::move(wav), wavName.c_str());
    jobs.submit(encoderJob(wavName.c_str(), 0, -1, encodedName.c_str(), kind, static_cast<int>(i), [=, &offset] {
      const uint32_t length = appendFile(data, encodedName.c_str());
      writeU32LE(index, offset);
      writeU32LE(index, entry.sampleCount);
      writeU32LE(index, length);
      offset += length;
    }));
  }
  jobs.finish();
  closeOrExit(std::move(indexFile), kIndexFile);
  closeOrExit(std::move(dataFile), kDataFile);

  ScopedFile output = createOrExit(outputName.c_str());
  appendFile(output.get(), kIndexFile);
  appendFile(output.get(), kDataFile);
  closeOrExit(std::move(output), outputName.c_str());

  for (const std::string& temporary : temporaryFiles(jobs.slots())) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}
