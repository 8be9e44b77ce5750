// tblpack: rebuilds the game's data file as queen.1c from the directory of
// its edition in queen.tbl, with every sound entry encoded to MP3, Ogg
// Vorbis or FLAC and some entries replaced by patch files.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "datafile.h"
#include "editions.h"
#include "recognise/hint.h"
#include "support/core/byteio.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/filecopy.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/platform.h"
#include "support/core/unsafe_names.h"
#include "support/core/written_file.h"
#include "support/encoder/encoder_failure.h"
#include "support/jobs/job_runner.h"
#include "support/jobs/process.h"
#include "support/sound/sound_verify.h"
#include "usage.h"

namespace {

// Copies the samples of sound entry `number` (its header dropped) to the
// slot's sample file and returns the job that encodes them; when it is
// done, the encoder's output is appended to `to` and `add` gets its size.
Job soundJob(FILE* data, uint64_t dataSize, const DirectoryEntry& entry, int number, const CommandLine& line,
             int slot, FILE* to, const std::function<void(uint64_t)>& add) {
  if (entry.size < kSoundHeaderSize) {
    fatalError("failed check: the sound entry %s is shorter than its %u-byte header", entry.name,
               kSoundHeaderSize);
  }
  const std::string sampleName = slotName(kSampleFile, slot);
  const std::string encodedName = slotName(line.mode->outputName, slot);
  WrittenFile samples = WrittenFile::scratch(sampleName, &kFileFailure);
  copyEntryData(data, dataSize, entry, kSoundHeaderSize, samples.stream());
  samples.commit();

  Job job;
  EncoderCommand command = composeCommand(*line.mode, line.extras, sampleName, encodedName);
  job.program = command.args;
  job.input = command.input;
  job.output = encodedName;  // removed first: flac will not overwrite an output left by an earlier run
  // The sample file goes; the failure does not show the command line.
  job.failed = [sampleName, command = std::move(command)](const ProgramEnd& end) {
    std::remove(sampleName.c_str());
    encoderFailed(command, end, ShownCommand::Hidden);
  };
  job.done = [sampleName, encodedName, to, add] {
    const InputFile encoded(encodedName, &kFileFailure);
    const uint64_t size = copyToEnd(encoded.stream(), to);
    std::remove(sampleName.c_str());
    std::remove(encodedName.c_str());
    add(size);
  };
  if (line.verify) {
    const SoundSource source{sampleName, true, {8, false, true, 1, line.mode->sampleRate}};
    verifyInJob(job, number, line.mode->codec, source, encodedName);
  }
  return job;
}

// Appends the patch file that replaces the entry in this edition, when it is
// there. Returns false when the entry is not patched.
bool appendPatch(const Edition& edition, const DirectoryEntry& entry, FILE* to, uint64_t& size) {
  if (!isPatchEntry(edition, entry.name)) return false;
  const InputFile patch(entry.name);
  if (!patch.isOpen()) return false;
  size = copyToEnd(patch.stream(), to);
  std::printf("Patching entry, new size = %llu bytes\n", static_cast<unsigned long long>(size));
  return true;
}

// The output's directory holds 32-bit absolute offsets and sizes.
void checkOutputFits(uint64_t offset, uint64_t size, uint16_t count) {
  if (kOutputHeaderSize + kEntrySize * count + offset + size > UINT32_MAX) {
    fatalError("failed check: %s would grow past the 4 GiB that its directory can address", kOutputFile);
  }
}

// The room that the scratch files and queen.1c take before the run writes
// anything: tempfile.dat holds the entries copied (or their patch files),
// then queen.1c holds them again behind its directory, and each sound's
// samples pass through tempfile.sb. What the encoder makes of a sound cannot
// be known before and counts as nothing; the count stops at an entry that
// stops the run.
void checkRoom(const Edition& edition, const std::vector<DirectoryEntry>& directory, uint64_t dataSize) {
  SpaceNeed need;
  uint64_t copied = 0;
  for (const DirectoryEntry& entry : directory) {
    if (uint64_t{entry.offset} + entry.size > dataSize) break;
    if (isSound(entry)) {
      if (entry.size < kSoundHeaderSize) break;
      need.scratch(kSampleFile, entry.size - kSoundHeaderSize);
      need.removed(kSampleFile);
      continue;
    }
    uint64_t bytes = entry.size;
    if (isPatchEntry(edition, entry.name)) {
      const platform::FileInfo patch = platform::fileInfo(entry.name);
      if (patch.kind == platform::FileKind::Regular) bytes = patch.size;
    }
    copied += bytes;
    need.scratch(kScratchData, copied);
  }
  const uint64_t table = kEntrySize * directory.size();
  need.scratch(kScratchTable, kScratchHeaderSize + table);
  need.output(kOutputFile, kOutputHeaderSize + table + copied);
  need.check();
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "tblpack", printUsageText);
  const CommandLine line = readCommandLine(argc, argv);
  const EncoderMode* mode = line.mode;
  JobRunner jobs(line.jobs);
  const std::string& dataPath = line.dataPath;
  // Every file that the run writes is created while the data file is still
  // read: none of them may be the data file.
  std::vector<std::string> temporaries = {kScratchTable, kScratchData, kSampleFile, mode->outputName};
  for (const std::string& name : extraSlotNames({kSampleFile, mode->outputName}, jobs.slots())) {
    temporaries.push_back(name);
  }
  refuseUnsafeNames(dataPath, kOutputFile, temporaries);
  const DirectoryLock lock(".", temporaries);

  hintOnFailure(dataPath, {"data-file"});
  InputFile dataFile(dataPath, &kFileFailure);
  InputFile tableFile(kTableFile, &kFileFailure);
  FILE* data = dataFile.stream();
  FILE* table = tableFile.stream();
  const uint64_t dataSize = dataFile.size();
  checkTableHeader(table);
  const Edition& edition = findVersion(dataSize);
  const std::vector<DirectoryEntry> directory = readDirectory(table, edition);
  const uint16_t count = static_cast<uint16_t>(directory.size());
  checkRoom(edition, directory, dataSize);

  WrittenFile scratchTableFile = WrittenFile::scratch(kScratchTable, &kFileFailure);
  WrittenFile scratchDataFile = WrittenFile::scratch(kScratchData, &kFileFailure);
  FILE* scratchTable = scratchTableFile.stream();
  FILE* scratchData = scratchDataFile.stream();
  writeScratchHeader(scratchTable, mode->compression, count);
  jobs.expect(count, "entries");

  // The new data and directory entries are appended as the jobs finish, in
  // directory order.
  uint64_t offset = 0;
  for (uint16_t k = 0; k < count; ++k) {
    const DirectoryEntry& entry = directory[k];
    const auto add = [&offset, count, scratchTable, entry](uint64_t size) {
      checkOutputFits(offset, size, count);
      writeScratchEntry(scratchTable, entry, static_cast<uint32_t>(offset), static_cast<uint32_t>(size));
      offset += size;
    };
    const int slot = jobs.begin();
    std::printf("Processing entry: %s\n", entry.name);
    if (isSound(entry)) {
      jobs.submit(soundJob(data, dataSize, entry, k, line, slot, scratchData, add));
      continue;
    }
    jobs.submit(Job{{}, "", [&, entry, add] {
                      uint64_t size = entry.size;
                      if (!appendPatch(edition, entry, scratchData, size)) {
                        copyEntryData(data, dataSize, entry, 0, scratchData);
                      }
                      add(size);
                    }, nullptr});
  }
  jobs.finish();
  scratchTableFile.commit();
  scratchDataFile.commit();
  tableFile.close();
  dataFile.close();

  assembleOutput(edition, mode->compression, count);
  exitProgram(0);
}
