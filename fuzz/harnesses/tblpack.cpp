// tblpack's directory parsing on a queen.tbl and a data file of fuzzed
// bytes: the first two bytes (LE) give the directory's length, the
// directory follows, and the rest is the data file. The tool knows its
// editions by the size of their data file (megabytes each), so the harness
// hands the parsing an edition of its own whose directory follows the
// header.
#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"
#include "tools/tblpack/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t directory = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  const std::string table =
      std::string("QTBL\0\0\0\1", 8) + std::string(reinterpret_cast<const char*>(data + 2), directory);
  fuzzing::run([&] {
    fuzzing::writeFile(kTableFile, table);
    fuzzing::writeFile("queen.1", data + 2 + directory, size - 2 - directory);
    const InputFile tableFile(kTableFile);
    const InputFile dataFile("queen.1");
    checkTableHeader(tableFile.stream());
    const Edition edition = {"PEint", 1, 1, 8, static_cast<uint32_t>(size - 2 - directory)};
    const std::vector<DirectoryEntry> entries = readDirectory(tableFile.stream(), edition);
    WrittenFile scratchTable = WrittenFile::scratch(kScratchTable, &kFileFailure);
    WrittenFile scratchData = WrittenFile::scratch(kScratchData, &kFileFailure);
    writeScratchHeader(scratchTable.stream(), 1, static_cast<uint16_t>(entries.size()));
    for (const DirectoryEntry& entry : entries) {
      const uint32_t skip = isSound(entry) ? kSoundHeaderSize : 0;
      if (entry.size < skip) continue;
      copyEntryData(dataFile.stream(), edition.dataFileSize, entry, skip, scratchData.stream());
      writeScratchEntry(scratchTable.stream(), entry, 0, entry.size - skip);
    }
    scratchTable.commit();
    scratchData.commit();
  });
  return 0;
}
