// macunfold: splits a Macintosh data file into its member files, saved in
// the current directory under their names in small letters.
#include <cstdio>
#include <string>
#include <vector>

#include "endings.h"
#include "macfile.h"
#include "recognise/hint.h"
#include "support/core/byte_reader.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/progress.h"
#include "support/core/unsafe_names.h"

namespace {

// The usage text: on standard output for help, on standard error for bad usage.
std::string usageLines() {
  return std::string("error: you must specify the mac data file on the command line.\n") +
         " i.e. % macunfold \"Sam & Max Demo Data\"\n" +
         "\nA note on usage. Some Lucas Arts CDs appear to contains only an application.\n" +
         "They actually contain a seperate data file as an invisible file.\n" +
         optionLinesText("", " ", 11, {kHelpOption, kVersionOption});
}

// The room the members' files take, up to the record at which the run
// stops, before any of them is saved.
void checkRoom(const ByteReader& records, uint32_t recordsLength, uint64_t fileSize) {
  SpaceNeed need;
  for (uint64_t p = 0; p < recordsLength; p += kRecordSize) {
    const MacRecord record = readRecord(records, p);
    if (record.name[0] == '\0' || uint64_t{record.offset} + record.size > fileSize) break;
    const std::string name = savedName(record);
    if (isPlainFileName(name)) need.output(name, record.size);
  }
  need.check();
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "macunfold", [](const char*) { std::fputs(usageLines().c_str(), stdout); });
  const int first = skipEndOfOptions(argc, argv, 1);
  if (argc != first + 1) {
    endRunWith(kBadUsage, usageLines());
  }
  const char* path = argv[first];
  hintOnFailure(path, {"mac-data"});
  const InputFile file(path, &kDataFileFailure);
  FILE* data = file.stream();

  // R and L; a file too short to hold them has no records inside it.
  const uint64_t fileSize = file.size();
  uint8_t head[8] = {};
  if (readBytes(data, head, sizeof head) != sizeof head) {
    fatalError("'%s'. file records out of bounds.", path);
  }
  const uint32_t recordsAt = ByteReader(head, sizeof head).u32be(0);
  const uint32_t recordsLength = ByteReader(head, sizeof head).u32be(4);
  if (uint64_t{recordsAt} + recordsLength > fileSize) {
    fatalError("'%s'. file records out of bounds.", path);
  }
  if (recordsLength % kRecordSize != 0) {
    fatalError("'%s'. file record length not multiple of 40.", path);
  }
  // The record area is read once.
  std::vector<uint8_t> area(recordsLength);
  if (fseeko(data, recordsAt, SEEK_SET) != 0) fatalError("Seek error.");
  if (readBytes(data, area.data(), area.size()) != area.size()) {
    fatalError("failed check: the record area of '%s' can be read whole", path);
  }
  const ByteReader records(area);
  checkRoom(records, recordsLength, fileSize);

  bool allSaved = true;
  MemberBuffer buffer;
  Progress progress("members", recordsLength / kRecordSize);
  for (uint64_t p = 0; p < recordsLength; p += kRecordSize, progress.advance()) {
    const MacRecord record = readRecord(records, p);
    if (record.name[0] == '\0') {
      fatalError("'%s'. file has no name.", path);
    }
    std::printf("extracting '%s'", record.name);
    const std::string name = savedName(record);
    if (!record.nameTerminated()) {
      printToStderr("\nwarning: '%s'. file name not null terminated.\n", name.c_str());
      printToStderr("data file '%s' may be not a file macunfold can extract.\n", path);
    }
    std::printf(", saving as '%s'\n", name.c_str());
    if (uint64_t{record.offset} + record.size > fileSize) {
      fatalError("'%s'. file out of bounds.", path);
    }
    if (!isPlainFileName(name)) {
      printWarning("'%s' not saved: a member is saved only under a plain file name", name.c_str());
      allSaved = false;
      continue;
    }
    allSaved = saveMember(data, path, file.identity(), record, name, buffer) && allSaved;
  }
  exitProgram(allSaved ? 0 : 1);
}
