// Cluster files: index, bounds, delta decoding and the output name.
#include "cluster.h"

#include <algorithm>

#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/encoder/wave_header.h"

std::vector<ClusterEntry> readClusterIndex(FILE* input, uint32_t count, uint64_t fileSize) {
  if (8 + 8 * uint64_t{count} > fileSize) {
    fatalError("failed check: the index of %u entries runs past the end of the file", count);
  }
  ByteReader index(input, 8 * uint64_t{count}, "index");
  std::vector<ClusterEntry> entries(count);
  for (ClusterEntry& entry : entries) {
    entry.offset = index.u32le();
    entry.sampleCount = index.u32le();
  }
  for (uint32_t i = 0; i < count; ++i) {
    const ClusterEntry& entry = entries[i];
    // The first sample takes two bytes, each further one a delta byte.
    if (!entry.empty() && uint64_t{entry.offset} + entry.sampleCount + 1 > fileSize) {
      fatalError("failed check: the sound data of entry %u runs past the end of the file", i);
    }
  }
  return entries;
}

namespace {

// Delta code byte: bits 0-2 magnitude, bit 3 sign (set: subtract), bits 4-7
// shift. The sample is kept modulo 65536 after every step.
uint16_t applyDelta(uint16_t sample, uint8_t code) {
  const uint32_t delta = uint32_t{code & 7u} << (code >> 4);
  const uint32_t next = (code & 8) ? sample - delta : sample + delta;
  return static_cast<uint16_t>(next);
}

}  // namespace

// The delta codes are decoded a piece at a time: through the stream
// functions a byte at a time they took much of the time the tool spends on
// each sound, and with several encoders at once they all wait on that. The
// pieces are larger than the stream buffers, so that they pass in one system
// call each.
void writeDecodedWave(FILE* input, const ClusterEntry& entry, FILE* wav) {
  writeWaveHeader(wav, {kSampleRate, 1, 16}, 2 * entry.sampleCount);  // write errors show at the commit
  fseeko(input, entry.offset, SEEK_SET);
  ByteReader sound(input, uint64_t{entry.sampleCount} + 1, "sound data");
  uint16_t sample = sound.u16le();
  writeU16LE(wav, sample);
  constexpr size_t kPiece = 16384;
  static unsigned char codes[kPiece];
  static unsigned char samples[2 * kPiece];
  for (uint32_t k = 1; k < entry.sampleCount;) {
    const size_t piece = std::min<size_t>(kPiece, entry.sampleCount - k);
    if (sound.read(codes, piece) != piece) failedCheck("the sound data can be read whole");
    for (size_t i = 0; i < piece; ++i) {
      sample = applyDelta(sample, codes[i]);
      samples[2 * i] = static_cast<unsigned char>(sample & 0xFF);
      samples[2 * i + 1] = static_cast<unsigned char>(sample >> 8);
    }
    std::fwrite(samples, 1, 2 * piece, wav);
    k += static_cast<uint32_t>(piece);
  }
}

std::string clusterOutputName(const std::string& inputPath, EncoderKind kind) {
  const size_t separator = inputPath.find_last_of("/\\:");
  std::string name = separator == std::string::npos ? inputPath : inputPath.substr(separator + 1);
  if (name.empty()) {
    return name;
  }
  if (name.size() > 39) {
    name.resize(39);
  }
  name.back() = kind == Vorbis ? 'g' : kind == Flac ? 'f' : '3';
  return name;
}
