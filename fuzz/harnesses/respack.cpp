// respack's resource file parsing on a file of fuzzed bytes: the trailer,
// the table and the kind and bytes of every record. (The tool's main holds
// plain streams that only the end of the process closes, so the harness
// enters at the resource module instead.)
#include <vector>

#include "harness.h"
#include "support/byteio.h"
#include "support/filecopy.h"
#include "support/scoped_file.h"
#include "tools/respack/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::writeFile("game.res", data, size);
    const ScopedFile input = openScoped("game.res", "rb");
    const uint64_t fileSize = streamLength(input.get());
    if (fileSize < kTrailerSize) return;
    const ResourceTrailer trailer = readTrailer(input.get(), fileSize);
    if (!tableEndsAtTrailer(trailer, fileSize)) return;
    std::vector<RecordEntry> records;
    seekTable(input.get(), trailer);
    for (uint32_t i = 0; i < trailer.count; ++i) {
      const RecordEntry record = readRecordEntry(input.get());
      if (record.offset > fileSize || record.size > fileSize) return;
      records.push_back(record);
    }
    ScopedFile output = createOrExit("out.res");
    for (RecordEntry& record : records) {
      recordLabel(classifyRecord(input.get(), record.offset));
      fseeko(input.get(), record.offset, SEEK_SET);
      record.size = static_cast<uint32_t>(copyBytes(input.get(), output.get(), record.size));
    }
    writeTableAndTrailer(output.get(), records);
    closeOrExit(std::move(output), "out.res");
  });
  return 0;
}
