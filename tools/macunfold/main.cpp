// macunfold: splits a Macintosh data file into its member files, saved in
// the current directory under their names in small letters.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "macfile.h"
#include "support/byteio.h"
#include "support/command_options.h"
#include "support/diagnostics.h"
#include "support/memberfile.h"
#include "support/progress.h"

namespace {

struct FileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};

void printUsageLines(FILE* to) {
  std::fputs("error: you must specify the mac data file on the command line.\n", to);
  std::fputs(" i.e. % macunfold \"Sam & Max Demo Data\"\n", to);
  std::fputs("\nA note on usage. Some Lucas Arts CDs appear to contains only an application.\n", to);
  std::fputs("They actually contain a seperate data file as an invisible file.\n", to);
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "macunfold", [](const char*) { printUsageLines(stdout); });
  if (argc != 2) {
    printUsageLines(stderr);
    exitProgram(1);
  }
  const char* path = argv[1];
  struct stat identity {};
  const std::unique_ptr<FILE, FileCloser> file(openContainer(path, identity));
  FILE* data = file.get();
  if (!data) {
    fatalError("Could not open '%s'.", path);
  }

  const uint64_t fileSize = streamLength(data);
  const uint32_t recordsAt = readU32BE(data);
  const uint32_t recordsLength = readU32BE(data);
  if (uint64_t{recordsAt} + recordsLength > fileSize) {
    fatalError("'%s'. file records out of bounds.", path);
  }
  if (recordsLength % kRecordSize != 0) {
    fatalError("'%s'. file record length not multiple of 40.", path);
  }

  bool allSaved = true;
  MemberBuffer buffer;
  Progress progress("members", recordsLength / kRecordSize);
  for (uint64_t p = 0; p < recordsLength; p += kRecordSize, progress.advance()) {
    const MacRecord record = readRecord(data, recordsAt + p);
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
    allSaved = saveMember(data, path, identity, record, name, buffer) && allSaved;
  }
  exitProgram(allSaved ? 0 : 1);
}
