// Recognises resource files: a table that ends where the 8-byte trailer
// begins, every record before the table, and at least one WAVE sound to
// encode among them.
#include "recognise/embedded.h"
#include "recognise/recogniser.h"
#include "resource.h"

namespace {

const Kind kResourceFile = {"resource-file", "a resource file", "respack"};

bool recogniseResources(const Probe& file, Claim& claim) {
  std::vector<uint8_t> tail;
  if (file.size() < kTrailerSize || !file.read(file.size() - kTrailerSize, kTrailerSize, tail)) return false;
  ByteReader fields(tail);
  const ResourceTrailer trailer{fields.u32le(), fields.u32le()};
  std::vector<uint8_t> bytes;
  if (trailer.count == 0 || !tableEndsAtTrailer(trailer, file.size()) ||
      !file.read(trailer.tableOffset, 8 * uint64_t{trailer.count}, bytes)) {
    return false;
  }
  ByteReader table(bytes);
  bool sounds = false;
  for (uint32_t i = 0; i < trailer.count; ++i) {
    const RecordEntry record = readRecordEntry(table);
    if (uint64_t{record.offset} + record.size > trailer.tableOffset) return false;
    sounds = sounds || (record.size >= 12 && waveAt(file, record.offset));
  }
  if (!sounds) return false;
  claim = claimInFolder(kResourceFile, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kResourceFileRecogniser = {kResourceFile, recogniseResources};
