// respack: rewrites a resource file into out.res with every RIFF WAVE record
// encoded to MP3, Ogg Vorbis or FLAC, and all other records copied.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/encoder/command_line.h"
#include "support/encoder/encoder.h"
#include "endings.h"
#include "resource.h"
#include "recognise/hint.h"
#include "support/core/byteio.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/filecopy.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/unsafe_names.h"
#include "support/core/written_file.h"
#include "support/jobs/job_runner.h"
#include "usage.h"

namespace {

const char* const kOutputFile = "out.res";
const char* const kWaveFile = "tempfile.wav";

// Reads and lists the trailer; the table must end exactly where it begins.
ResourceTrailer readLayout(FILE* input, uint64_t fileSize) {
  ResourceTrailer trailer{};
  bool holds = false;
  if (fileSize >= kTrailerSize) {  // a shorter file cannot hold the trailer at all
    trailer = readTrailer(input, fileSize);
    std::printf("tabel offset: %lu\nnumber of records: %lu\n", static_cast<unsigned long>(trailer.tableOffset),
                static_cast<unsigned long>(trailer.count));
    holds = tableEndsAtTrailer(trailer, fileSize);
  }
  if (!holds) {
    endRun(kBadLayout);
  }
  return trailer;
}

// Lists the table and checks that every record starts, and is no longer
// than, the file; a record may still run past the end of the file.
std::vector<RecordEntry> readTable(FILE* input, const ResourceTrailer& trailer, uint64_t fileSize) {
  std::vector<RecordEntry> records;
  records.reserve(trailer.count);  // the table lies inside the file
  ByteReader table = tableOf(input, trailer);
  for (uint32_t i = 0; i < trailer.count; ++i) {
    const RecordEntry record = readRecordEntry(table);
    std::printf("record: %lu, offset: %lu, size: %lu\n", static_cast<unsigned long>(i),
                static_cast<unsigned long>(record.offset), static_cast<unsigned long>(record.size));
    if (record.offset > fileSize || record.size > fileSize) {
      endRun(kOffsetOutside);
    }
    records.push_back(record);
  }
  return records;
}

// Appends the file that holds a record's new content to the output, lists
// its place, and returns its new entry.
RecordEntry appendStored(const std::string& stored, FILE* output) {
  const InputFile stream(stored, &kReadBackFailure);
  FILE* in = stream.stream();
  const uint64_t position = static_cast<uint64_t>(ftello(output));
  // Offsets and sizes of the new table are 32-bit, and so is its own offset.
  if (position + stream.size() > UINT32_MAX) {
    fatalError("failed check: %s would grow past the 4 GiB that its table can address", kOutputFile);
  }
  std::printf("Offset: %lu, ", static_cast<unsigned long>(position));
  const uint64_t size = copyToEnd(in, output);
  std::printf("Size: %lu\n", static_cast<unsigned long>(size));
  return RecordEntry{static_cast<uint32_t>(position), static_cast<uint32_t>(size)};
}

// Passes record `number` through tempfile.wav (and the encoder, for a WAVE
// record); when its job's turn comes, what results is appended to the
// output and its new entry to `stored`.
void storeRecord(FILE* input, const RecordEntry& record, int number, FILE* output, const Encoder& encoder, JobRunner& jobs,
                 std::vector<RecordEntry>& stored) {
  const int slot = jobs.begin();
  const RecordKind recordKind = classifyRecord(input, record.offset);
  std::printf("%s", recordLabel(recordKind));

  const std::string wavName = slotName(kWaveFile, slot);
  fseeko(input, record.offset, SEEK_SET);
  WrittenFile wav = WrittenFile::scratch(wavName, &kWriteFailure);
  copyBytes(input, wav.stream(), record.size);  // a record may run past the end of the file
  wav.commit();

  if (recordKind != RecordKind::Wave) {
    jobs.submit(Job{{}, "", [=, &stored] { stored.push_back(appendStored(wavName, output)); }, nullptr});
    return;
  }
  const std::string encodedName = slotName(encoder.settings.encoderOutputName, slot);
  jobs.submit(encoderJob(wavName.c_str(), 0, -1, encodedName.c_str(), encoder, number,
                         [=, &stored] { stored.push_back(appendStored(encodedName, output)); }));
}

// The room that out.res and tempfile.wav take before the run writes
// anything: every record passes through tempfile.wav, and out.res holds
// the records copied, its table and its trailer. What the encoder makes of
// a WAVE record cannot be known before and counts as nothing.
void checkRoom(FILE* input, const std::vector<RecordEntry>& records, uint64_t fileSize) {
  SpaceNeed need;
  for (const RecordEntry& record : records) {
    const uint64_t bytes = std::min<uint64_t>(record.size, fileSize - record.offset);  // a record may run past the end
    need.scratch(kWaveFile, bytes);
    if (classifyRecord(input, record.offset) != RecordKind::Wave) need.grow(kOutputFile, bytes);
  }
  need.output(kOutputFile, 8 * uint64_t{records.size()} + kTrailerSize);
  need.check();
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "respack", printUsageText);
  const Encoder encoder = parseEncoderCommandLine(argc, argv, printUsageText);

  JobRunner jobs(encoder.settings.jobs);

  const std::string inputPath = argv[argc - 1];
  // out.res and the temporary files are created while the input is still
  // being read: none of them may be the input. The temporary files of slot
  // 0 stay after the run; those of the other job slots are removed.
  const std::vector<std::string> perSound = {kWaveFile, encoder.settings.encoderOutputName};
  const std::vector<std::string> extraSlots = extraSlotNames(perSound, jobs.slots());
  std::vector<std::string> temporaries = perSound;
  temporaries.insert(temporaries.end(), extraSlots.begin(), extraSlots.end());
  refuseUnsafeNames(inputPath, kOutputFile, temporaries);
  const DirectoryLock lock(".", temporaries);
  hintOnFailure(inputPath, {"resource-file"});
  const InputFile inputFile(inputPath, &kInputFailure);
  FILE* input = inputFile.stream();

  const uint64_t fileSize = inputFile.size();
  std::printf("filesize: %llu\n", static_cast<unsigned long long>(fileSize));
  const ResourceTrailer trailer = readLayout(input, fileSize);
  const std::vector<RecordEntry> records = readTable(input, trailer, fileSize);
  checkRoom(input, records, fileSize);

  // out.res is written under a temporary name: an earlier one stays until the new one is whole.
  WrittenFile outputFile = WrittenFile::output(kOutputFile, &kWriteFailure);
  FILE* output = outputFile.stream();
  std::vector<RecordEntry> stored;
  stored.reserve(records.size());
  jobs.expect(records.size(), "records");
  for (size_t i = 0; i < records.size(); ++i) {
    storeRecord(input, records[i], static_cast<int>(i), output, encoder, jobs, stored);
  }
  jobs.finish();
  writeTableAndTrailer(output, stored);
  outputFile.commit();
  for (const std::string& temporary : extraSlots) {
    std::remove(temporary.c_str());
  }
  std::printf("Done!\n");
  exitProgram(0);
}
