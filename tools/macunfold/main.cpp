// macunfold: splits a Macintosh data file into its member files, saved in
// the current directory under their names in small letters.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "macfile.h"
#include "support/byteio.h"
#include "support/diagnostics.h"
#include "support/files.h"
#include "support/membername.h"

namespace {

[[noreturn]] void printUsage() {
  std::fputs("error: you must specify the mac data file on the command line.\n", stderr);
  std::fputs(" i.e. % macunfold \"Sam & Max Demo Data\"\n", stderr);
  std::fputs("\nA note on usage. Some Lucas Arts CDs appear to contains only an application.\n", stderr);
  std::fputs("They actually contain a seperate data file as an invisible file.\n", stderr);
  exitProgram(1);
}

// A directory opens for reading, but is no data file.
FILE* openDataFile(const char* path) {
  FILE* data = std::fopen(path, "rb");
  struct stat info {};
  if (data && (fstat(fileno(data), &info) != 0 || !S_ISREG(info.st_mode))) {
    std::fclose(data);
    data = nullptr;
  }
  if (!data) {
    fatalError("Could not open '%s'.", path);
  }
  return data;
}

// Only plain names are written, and never over the data file being read.
bool mayWrite(const std::string& name, const char* dataPath) {
  if (!isPlainFileName(name)) {
    printWarning("'%s' not saved: a member is saved only under a plain file name", name.c_str());
    return false;
  }
  if (sameFile(name, dataPath)) {
    printWarning("'%s' not saved: it is the data file itself", name.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    printUsage();
  }
  const char* path = argv[1];
  const FilePtr data(openDataFile(path));

  const uint64_t fileSize = streamLength(data.get());
  const uint32_t recordsAt = readU32BE(data.get());
  const uint32_t recordsLength = readU32BE(data.get());
  if (uint64_t{recordsAt} + recordsLength > fileSize) {
    fatalError("'%s'. file records out of bounds.", path);
  }
  if (recordsLength % kRecordSize != 0) {
    fatalError("'%s'. file record length not multiple of 40.", path);
  }

  bool allSaved = true;
  for (uint64_t p = 0; p < recordsLength; p += kRecordSize) {
    const MacRecord record = readRecord(data.get(), recordsAt + p);
    if (record.name[0] == '\0') {
      fatalError("'%s'. file has no name.", path);
    }
    std::printf("extracting '%s'", record.name);
    const std::string name = savedName(record);
    if (!record.nameTerminated()) {
      std::fflush(stdout);  // the warning belongs after the text above
      std::fprintf(stderr, "\nwarning: '%s'. file name not null terminated.\n", name.c_str());
      std::fprintf(stderr, "data file '%s' may be not a file macunfold can extract.\n", path);
    }
    std::printf(", saving as '%s'\n", name.c_str());
    if (uint64_t{record.offset} + record.size > fileSize) {
      fatalError("'%s'. file out of bounds.", path);
    }
    if (mayWrite(name, path)) {
      saveMember(data.get(), path, record, name);
    } else {
      allSaved = false;
    }
  }
  exitProgram(allSaved ? 0 : 1);
}
