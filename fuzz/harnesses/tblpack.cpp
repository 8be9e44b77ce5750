// tblpack's directory parsing on a queen.tbl and a data file of fuzzed
// bytes: the first two bytes (LE) give the directory's length, the
// directory follows, and the rest is the data file. The tool knows its
// editions by the size of their data file (megabytes each), so the harness
// hands the parsing an edition of its own whose directory follows the
// header. (The tool's main also holds plain streams that only the end of
// the process closes.)
#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "support/byteio.h"
#include "support/scoped_file.h"
#include "tools/tblpack/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t directory = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  const std::string table =
      std::string("QTBL\0\0\0\1", 8) + std::string(reinterpret_cast<const char*>(data + 2), directory);
  fuzzing::run([&] {
    fuzzing::writeFile(kTableFile, table);
    fuzzing::writeFile("queen.1", data + 2 + directory, size - 2 - directory);
    const ScopedFile tableFile = openScoped(kTableFile, "rb");
    const ScopedFile dataFile = openScoped("queen.1", "rb");
    checkTableHeader(tableFile.get());
    const Edition edition = {"PEint", 1, 1, 8, static_cast<uint32_t>(size - 2 - directory)};
    const std::vector<DirectoryEntry> entries = readDirectory(tableFile.get(), edition);
    ScopedFile scratchTable = createOrExit(kScratchTable);
    ScopedFile scratchData = createOrExit(kScratchData);
    writeScratchHeader(scratchTable.get(), 1, static_cast<uint16_t>(entries.size()));
    for (const DirectoryEntry& entry : entries) {
      const uint32_t skip = isSound(entry) ? kSoundHeaderSize : 0;
      if (entry.size < skip) continue;
      copyEntryData(dataFile.get(), edition.dataFileSize, entry, skip, scratchData.get());
      writeScratchEntry(scratchTable.get(), entry, 0, entry.size - skip);
    }
    closeOrExit(std::move(scratchTable), kScratchTable);
    closeOrExit(std::move(scratchData), kScratchData);
  });
  return 0;
}
