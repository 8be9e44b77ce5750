// Recognises resource files: a table that ends where the 8-byte trailer
// begins, every record before the table, and at least one WAVE sound to
// encode among them.
#include "recognise/embedded.h"
#include "recognise/recogniser.h"

namespace {

const Kind kResourceFile = {"resource-file", "a resource file", "respack"};

constexpr uint64_t kTrailer = 8;  // table offset T and record count C, both LE

bool recogniseResources(const Probe& file, Claim& claim) {
  std::vector<uint8_t> trailer;
  if (file.size() < kTrailer || !file.read(file.size() - kTrailer, kTrailer, trailer)) return false;
  const uint64_t table = ByteReader(trailer).u32le(0);
  const uint64_t count = ByteReader(trailer).u32le(4);
  std::vector<uint8_t> bytes;
  if (count == 0 || table + 8 * count + kTrailer != file.size() || !file.read(table, 8 * count, bytes)) return false;
  const ByteReader entries(bytes);
  bool sounds = false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t offset = entries.u32le(8 * i);
    const uint64_t size = entries.u32le(8 * i + 4);
    if (offset + size > table) return false;
    sounds = sounds || (size >= 12 && waveAt(file, offset));
  }
  if (!sounds) return false;
  claim = claimInFolder(kResourceFile, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kResourceFileRecogniser = {kResourceFile, recogniseResources};
