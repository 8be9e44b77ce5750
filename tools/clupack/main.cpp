// clupack: converts a cluster of delta-coded speech into a cluster of MP3,
// Ogg Vorbis or FLAC streams, through the external encoders.
#include <cstdio>
#include <string>

#include "cluster.h"
#include "extract-common/command_line.h"
#include "extract-common/encoder.h"
#include "support/byteio.h"
#include "support/diagnostics.h"
#include "support/filecopy.h"
#include "support/files.h"

namespace {

const char* const kIndexFile = "tempfile.idx";
const char* const kDataFile = "tempfile.dat";
const char* const kWaveFile = "tempfile.wav";
// Deleted in this order at the end of a run, whatever the encoder kind.
const char* const kTemporaryFiles[] = {kDataFile,      kIndexFile,     "tempfile.mp3",
                                       "tempfile.ogg", "tempfile.fla", kWaveFile};

[[noreturn]] void refuse(const char* format, const std::string& name) {
  std::printf(format, name.c_str());
  exitProgram(1);
}

bool isTemporaryName(const std::string& name) {
  for (const char* temporary : kTemporaryFiles) {
    if (name == temporary) return true;
  }
  return false;
}

// The tool writes its temporary files and its output into the current
// directory: none of them may be the input, and the output may not be a name
// that the clean-up deletes.
void refuseUnsafeNames(const std::string& input, const std::string& output) {
  if (output.empty()) {
    refuse("The input path %s does not end in a file name\n", input);
  }
  for (const char* temporary : kTemporaryFiles) {
    if (sameFile(input, temporary)) {
      refuse("The input file %s is one of the temporary files of this tool\n", input);
    }
  }
  if (isTemporaryName(output)) {
    refuse("The output file %s would be one of the temporary files of this tool\n", output);
  }
  if (sameFile(input, output)) {
    refuse("The output file %s would overwrite the input file\n", output);
  }
}

FILE* createOrFail(const char* name) {
  FILE* stream = std::fopen(name, "wb");
  if (!stream) {
    std::printf("Can't open file %s for writing!\n", name);
    exitProgram(1);
  }
  return stream;
}

void closeOrFail(FILE* stream, const char* name) {
  if (!closeWritten(stream)) {
    std::printf("Can't write file %s!\n", name);
    exitProgram(1);
  }
}

// Appends the whole named file to `out`; returns its size as measured before copying.
uint32_t appendFile(FILE* out, const char* name) {
  FILE* in = std::fopen(name, "rb");
  if (!in) {
    std::printf("Can't open file %s for reading!\n", name);
    exitProgram(-1);
  }
  const uint32_t size = streamSize(in);
  copyToEnd(in, out);
  std::fclose(in);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  const EncoderKind kind = parseEncoderCommandLine(argc, argv);

  const std::string inputPath = argv[argc - 1];
  const std::string outputName = clusterOutputName(inputPath, kind);
  refuseUnsafeNames(inputPath, outputName);

  FILE* input = std::fopen(inputPath.c_str(), "rb");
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

  FILE* index = createOrFail(kIndexFile);
  FILE* data = createOrFail(kDataFile);
  writeU32LE(index, count);
  writeU32BE(index, kClusterSignature);
  writeU32BE(index, kClusterSignature);

  uint32_t offset = 12 + 12 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const ClusterEntry entry = readClusterEntry(input, i);
    if (entry.empty()) {
      writeU32LE(index, 0);
      writeU32LE(index, 0);
      writeU32LE(index, 0);
      continue;
    }
    FILE* wav = createOrFail(kWaveFile);
    writeDecodedWave(input, entry, wav);
    closeOrFail(wav, kWaveFile);
    runEncoder(kWaveFile, 0, -1, encoderSettings.encoderOutputName, kind);
    const uint32_t length = appendFile(data, encoderSettings.encoderOutputName);
    writeU32LE(index, offset);
    writeU32LE(index, entry.sampleCount);
    writeU32LE(index, length);
    offset += length;
  }
  closeOrFail(index, kIndexFile);
  closeOrFail(data, kDataFile);

  FILE* output = createOrFail(outputName.c_str());
  appendFile(output, kIndexFile);
  appendFile(output, kDataFile);
  closeOrFail(output, outputName.c_str());

  for (const char* temporary : kTemporaryFiles) {
    std::remove(temporary);
  }
  exitProgram(0);
}
