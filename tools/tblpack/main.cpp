// tblpack: rebuilds the game's data file as queen.1c from the directory of
// its edition in queen.tbl, with every sound entry encoded to MP3, Ogg
// Vorbis or FLAC and some entries replaced by patch files.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "datafile.h"
#include "editions.h"
#include "support/byteio.h"
#include "support/diagnostics.h"
#include "support/filecopy.h"
#include "support/files.h"
#include "support/process.h"
#include "support/unsafe_names.h"
#include "usage.h"

namespace {

// Encodes the samples of a sound entry (its header dropped) and appends the
// encoder's output. Returns the size appended.
uint64_t encodeSound(FILE* data, uint64_t dataSize, const DirectoryEntry& entry, const EncoderMode& mode,
                     const EncoderCommandLine& command, FILE* to) {
  if (entry.size < kSoundHeaderSize) {
    fatalError("failed check: the sound entry %s is shorter than its %u-byte header", entry.name,
               kSoundHeaderSize);
  }
  FILE* samples = std::fopen(kSampleFile, "wb");
  checkOpen(samples, kSampleFile);
  copyEntryData(data, dataSize, entry, kSoundHeaderSize, samples);
  checkClosed(samples, kSampleFile);

  std::remove(mode.outputName);  // flac will not overwrite an output left by an earlier run
  if (runProgram(command.args) != 0) {
    std::printf("Got error from encoder. (check your parameters)\n");
    std::remove(kSampleFile);
    exitProgram(-1);
  }
  FILE* encoded = std::fopen(mode.outputName, "rb");
  checkOpen(encoded, mode.outputName);
  const uint64_t size = copyToEnd(encoded, to);
  std::fclose(encoded);
  std::remove(kSampleFile);
  std::remove(mode.outputName);
  return size;
}

// Appends the patch file that replaces the entry in this edition, when it is
// there. Returns false when the entry is not patched.
bool appendPatch(const Edition& edition, const DirectoryEntry& entry, FILE* to, uint64_t& size) {
  if (!isPatchEntry(edition, entry.name)) return false;
  FILE* patch = std::fopen(entry.name, "rb");
  if (!patch) return false;
  size = copyToEnd(patch, to);
  std::fclose(patch);
  std::printf("Patching entry, new size = %llu bytes\n", static_cast<unsigned long long>(size));
  return true;
}

// The output's directory holds 32-bit absolute offsets and sizes.
void checkOutputFits(uint64_t offset, uint64_t size, uint16_t count) {
  if (kOutputHeaderSize + kEntrySize * count + offset + size > UINT32_MAX) {
    fatalError("failed check: %s would grow past the 4 GiB that its directory can address", kOutputFile);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const EncoderMode* mode = argc >= 3 ? findMode(argv[1]) : nullptr;
  if (!mode) {
    printUsage(argv[0]);
  }
  const EncoderCommandLine command = composeCommand(*mode, std::vector<std::string>(argv + 2, argv + argc - 1));
  const std::string dataPath = argv[argc - 1];
  // Every file that the run writes is created while the data file is still
  // read: none of them may be the data file.
  refuseUnsafeNames(dataPath, kOutputFile, {kScratchTable, kScratchData, kSampleFile, mode->outputName});

  FILE* data = std::fopen(dataPath.c_str(), "rb");
  checkOpen(data, dataPath);
  FILE* table = std::fopen(kTableFile, "rb");
  checkOpen(table, kTableFile);
  const uint64_t dataSize = streamLength(data);
  checkTableHeader(table);
  const Edition& edition = findVersion(dataSize);
  const std::vector<DirectoryEntry> directory = readDirectory(table, edition);
  const uint16_t count = static_cast<uint16_t>(directory.size());

  FILE* scratchTable = std::fopen(kScratchTable, "wb");
  checkOpen(scratchTable, kScratchTable);
  FILE* scratchData = std::fopen(kScratchData, "wb");
  checkOpen(scratchData, kScratchData);
  writeScratchHeader(scratchTable, mode->compression, count);

  uint64_t offset = 0;
  for (const DirectoryEntry& entry : directory) {
    std::printf("Processing entry: %s\n", entry.name);
    uint64_t size = entry.size;
    if (isSound(entry)) {
      size = encodeSound(data, dataSize, entry, *mode, command, scratchData);
    } else if (!appendPatch(edition, entry, scratchData, size)) {
      copyEntryData(data, dataSize, entry, 0, scratchData);
    }
    checkOutputFits(offset, size, count);
    writeScratchEntry(scratchTable, entry, static_cast<uint32_t>(offset), static_cast<uint32_t>(size));
    offset += size;
  }
  checkClosed(scratchTable, kScratchTable);
  checkClosed(scratchData, kScratchData);
  std::fclose(table);
  std::fclose(data);

  assembleOutput(edition, mode->compression, count);
  exitProgram(0);
}
