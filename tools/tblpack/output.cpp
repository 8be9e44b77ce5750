// queen.1c: a header with the edition, the directory with absolute offsets,
// then the new data of every entry.
#include <cstdio>

#include "datafile.h"
#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"

// queen.1c is written under a temporary name: an earlier one stays until
// the new one is whole.
void assembleOutput(const Edition& edition, uint8_t compression, uint16_t count) {
  const InputFile tableFile(kScratchTable, &kFileFailure);
  const InputFile dataFile(kScratchData, &kFileFailure);
  WrittenFile outputFile = WrittenFile::output(kOutputFile, &kFileFailure);
  FILE* table = tableFile.stream();
  FILE* data = dataFile.stream();
  FILE* output = outputFile.stream();

  const uint64_t tableLength = tableFile.size();
  const uint64_t dataLength = dataFile.size();
  if (tableLength != kScratchHeaderSize + kEntrySize * count) {
    fatalError("failed check: %s holds %u entries", kScratchTable, count);
  }
  writeU32BE(output, kTag);
  std::fwrite(edition.identifier, 1, sizeof edition.identifier, output);
  writeU8(output, edition.firstFlag);
  writeU8(output, edition.secondFlag);
  writeU8(output, compression);
  writeU16BE(output, count);

  // The output header is 8 bytes longer than the scratch one, and the
  // directories have the same length: data offsets grow by that length + 8.
  const uint32_t shift = static_cast<uint32_t>(tableLength + kOutputHeaderSize - kScratchHeaderSize);
  fseeko(table, kScratchHeaderSize, SEEK_SET);
  ByteReader directory(table, kEntrySize * count, "scratch directory");
  for (uint16_t k = 0; k < count; ++k) {
    uint8_t name[12];
    std::fwrite(name, 1, directory.read(name, sizeof name), output);
    writeU8(output, directory.u8());
    writeU32BE(output, directory.u32be() + shift);
    writeU32BE(output, directory.u32be());
  }
  copyBytes(data, output, dataLength);
  outputFile.commit();
  std::remove(kScratchTable);
  std::remove(kScratchData);
}
