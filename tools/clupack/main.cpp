// clupack: converts a cluster of delta-coded speech into a cluster of MP3,
// Ogg Vorbis or FLAC streams, through the external encoders.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "cluster.h"
#include "endings.h"
#include "recognise/hint.h"
#include "support/encoder/command_line.h"
#include "support/encoder/encoder.h"
#include "support/core/byteio.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/input_file.h"
#include "support/core/unsafe_names.h"
#include "support/core/written_file.h"
#include "support/jobs/job_runner.h"
#include "usage.h"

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
void refuseUnsafeInput(const std::string& input, const std::string& output, const std::vector<std::string>& temporaries) {
  if (output.empty()) {
    endRun(kNoFileName, input.c_str());
  }
  ::refuseUnsafeNames(input, output, temporaries);
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "clupack", printUsageText);
  const Encoder encoder = parseEncoderCommandLine(argc, argv, printUsageText);
  JobRunner jobs(encoder.settings.jobs);

  const std::string inputPath = argv[argc - 1];
  const std::string outputName = clusterOutputName(inputPath, encoder.kind);
  const std::vector<std::string> temporaries = temporaryFiles(jobs.slots());
  refuseUnsafeInput(inputPath, outputName, temporaries);
  const DirectoryLock lock(".", temporaries);

  hintOnFailure(inputPath, {"speech-cluster"});
  const InputFile inputFile(inputPath, &kInputFailure);
  FILE* input = inputFile.stream();
  const uint32_t count = readU32LE(input);
  if (readU32BE(input) != kClusterSignature) {
    endRun(kNotACluster);
  }
  const std::vector<ClusterEntry> entries = readClusterIndex(input, count, inputFile.size());
  jobs.expect(count, "sounds");

  WrittenFile indexFile = WrittenFile::scratch(kIndexFile, &kWriteFailure);
  WrittenFile dataFile = WrittenFile::scratch(kDataFile, &kWriteFailure);
  FILE* index = indexFile.stream();
  FILE* data = dataFile.stream();
  writeU32LE(index, count);
  writeU32BE(index, kClusterSignature);
  writeU32BE(index, kClusterSignature);

  // Index entries and encoded streams are appended as the jobs finish, in
  // entry order. The index holds 32-bit offsets and lengths: a cluster that
  // would grow past 4 GiB is refused rather than written with wrapped ones.
  uint64_t offset = 12 + 12 * uint64_t{count};
  for (uint32_t i = 0; i < count; ++i) {
    const ClusterEntry& entry = entries[i];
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
    const std::string encodedName = slotName(encoder.settings.encoderOutputName, slot);
    WrittenFile wav = WrittenFile::scratch(wavName, &kWriteFailure);
    writeDecodedWave(input, entry, wav.stream());
    wav.commit();
    jobs.submit(encoderJob(wavName.c_str(), 0, -1, encodedName.c_str(), encoder, static_cast<int>(i), [=, &offset] {
      const uint64_t length = appendReadBack(data, encodedName);
      if (offset + length > UINT32_MAX) {
        fatalError("failed check: %s would grow past the 4 GiB that its index can address", outputName.c_str());
      }
      writeU32LE(index, static_cast<uint32_t>(offset));
      writeU32LE(index, entry.sampleCount);
      writeU32LE(index, static_cast<uint32_t>(length));
      offset += length;
    }));
  }
  jobs.finish();
  indexFile.commit();
  dataFile.commit();

  WrittenFile output = WrittenFile::output(outputName, &kWriteFailure);
  appendReadBack(output.stream(), kIndexFile);
  appendReadBack(output.stream(), kDataFile);
  output.commit();

  for (const std::string& temporary : temporaries) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}
