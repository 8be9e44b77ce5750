// respack's resource file parsing on a file of fuzzed bytes: the trailer,
// the table and the kind and bytes of every record.
#include <vector>

#include "harness.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"
#include "tools/respack/resource.h"

// Rebuilds the resource file from its parsed records: the whole table is read and checked before
// any record's bytes are copied, and a new table follows the copies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::run([&] {
    fuzzing::writeFile("game.res", data, size);
    const InputFile inputFile("game.res");
    FILE* input = inputFile.stream();
    const uint64_t fileSize = inputFile.size();
    if (fileSize < kTrailerSize) return;
    const ResourceTrailer trailer = readTrailer(input, fileSize);
    if (!tableEndsAtTrailer(trailer, fileSize)) return;
    std::vector<RecordEntry> records;
    ByteReader table = tableOf(input, trailer);
    for (uint32_t i = 0; i < trailer.count; ++i) {
      const RecordEntry record = readRecordEntry(table);
      // Offset and size are bounded separately, not by their sum: in a 100-byte file, offset 90
      // with size 50 passes.
      if (record.offset > fileSize || record.size > fileSize) return;
      records.push_back(record);
    }
    WrittenFile output = WrittenFile::output("out.res");
    for (RecordEntry& record : records) {
      recordLabel(classifyRecord(input, record.offset));
      // classifyRecord works on the same stream, so the seek must come after it for the copy to
      // start at the record.
      fseeko(input, record.offset, SEEK_SET);
      // The entry takes the size copyBytes returns, which the table written below then carries.
      record.size = static_cast<uint32_t>(copyBytes(input, output.stream(), record.size));
    }
    writeTableAndTrailer(output.stream(), records);
    output.commit();
  });
  return 0;
}
