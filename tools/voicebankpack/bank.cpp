// Voice banks: offset tables, mac index records and the samples they point at.
#include "bank.h"

#include <sys/types.h>

#include <cstring>

#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"
#include "support/core/pathname.h"

namespace {

// Up to the first 8 bytes at a position; `size` says how many there were.
struct Head {
  uint8_t bytes[8];
  size_t size;
};

// A failed seek leaves the size at 0, so callers treat it just like a position past the end.
Head readHead(FILE* input, uint64_t position) {
  Head head{};
  if (fseeko(input, static_cast<off_t>(position), SEEK_SET) == 0) {
    head.size = readBytes(input, head.bytes, sizeof head.bytes);
  }
  return head;
}

bool isVoc(const Head& head) { return head.size == 8 && std::memcmp(head.bytes, "Creative", 8) == 0; }
bool isRiff(const Head& head) { return head.size >= 4 && std::memcmp(head.bytes, "RIFF", 4) == 0; }

}  // namespace

std::string singleFileBase(const std::string& argument) {
  // The search starts at the file name, so a dot in a directory is ignored: "a.b/bank" gives
  // "a.b/bank.", and "bank.x.y" gives "bank.".
  const size_t dot = argument.find('.', nameStart(argument));
  return dot == std::string::npos ? argument + "." : argument.substr(0, dot + 1);
}

std::vector<SampleSource> scanOffsetTable(FILE* bank) {
  std::vector<SampleSource> table;
  // Steps by one 4-byte entry but looks at 8 bytes, because "Creative" spans two entries. The tags
  // are tested first, since nothing else marks where the table ends.
  for (uint64_t position = 0;; position += 4) {
    const Head head = readHead(bank, position);
    if (isVoc(head) || isRiff(head)) {
      return table;
    }
    if (head.size < 4) {
      fatalError("The offset table runs to the end of the file without reaching a VOC or WAVE sample");
    }
    // Checked before the push, so a table of exactly kMaxEntries entries still passes if a sample
    // follows it.
    if (table.size() == kMaxEntries) {
      fatalError("The offset table has more than %zu entries", kMaxEntries);
    }
    SampleSource entry;
    entry.position = ByteReader(head.bytes, head.size).u32le(0);
    table.push_back(entry);
  }
}

std::vector<SampleSource> readMacIndex(FILE* index) {
  // Division drops a partial record: 20 bytes give 3 records.
  const uint64_t count = streamLength(index) / 6;
  if (count > kMaxEntries) {
    fatalError("The index has more than %zu records", kMaxEntries);
  }
  std::vector<SampleSource> sources;
  if (count == 0) {
    return sources;
  }
  // The placeholder keeps element k equal to record k.
  sources.resize(1);  // entry 0
  fseeko(index, 0, SEEK_SET);
  ByteReader records(index, 6 * count, "index");
  for (uint64_t k = 1; k <= count; ++k) {
    SampleSource record;
    record.file = records.u16be();
    record.position = records.u32be();
    // With 3 records the result holds elements 0, 1 and 2; a single record leaves only the
    // placeholder, which is not empty.
    if (k < count) {
      sources.push_back(record);
    }
  }
  return sources;
}

std::string macDataFileName(uint32_t file) { return "voices" + std::to_string(file) + ".dat"; }

SampleKind sampleKindAt(FILE* input, uint64_t position) {
  const Head head = readHead(input, position);
  return isVoc(head) ? SampleKind::Voc : isRiff(head) ? SampleKind::Wave : SampleKind::None;
}
