// Packed speech samples: a WAVE-style header up to a "data" tag, the
// unpacked length, then a run-length code of signed 16-bit words.
#include "unpack.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/core/byte_reader.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"

namespace {

// The tag is looked for at the first 100 start positions of the sample only.
constexpr uint64_t kTagSearchPositions = 100;
constexpr uint64_t kLongestRepeat = 32768;

// Where the "data" tag starts, or kTagSearchPositions when it is not found.
uint64_t dataTagAt(ByteReader sample) {
  for (uint64_t p = 0; p < kTagSearchPositions && sample.contains(p, 4); ++p) {
    if (std::memcmp(sample.data() + p, "data", 4) == 0) return p;
  }
  return kTagSearchPositions;
}

uint64_t findDataTag(ByteReader sample) {
  const uint64_t tag = dataTagAt(sample);
  if (tag == kTagSearchPositions) fatalError("Sound::uncompressSpeech(): DATA tag not found in wave header");
  return tag;
}

// The densest code is a repeat of 32768 samples in every two words.
bool codeCanProduce(uint64_t samples, uint64_t words) { return samples <= kLongestRepeat * (words / 2); }

int32_t signedWord(uint16_t word) { return word < 0x8000 ? word : static_cast<int32_t>(word) - 0x10000; }

UnpackedSpeech unpackSpeech(std::vector<uint8_t> bytes) {
  UnpackedSpeech result;
  result.packed = std::move(bytes);
  const ByteReader sample(result.packed);
  const uint64_t tag = findDataTag(sample);
  if (!sample.contains(tag + 4, 4)) {
    fatalError("failed check: the data tag at %llu is followed by its 4-byte length inside the sample of %zu bytes",
               static_cast<unsigned long long>(tag), sample.size());
  }
  const uint32_t declared = sample.u32le(tag + 4);
  result.length = declared & ~1u;  // whole 16-bit samples only
  const uint64_t limit = declared / 2;

  // The code is read as whole words; an odd last byte is not part of it.
  const ByteReader code = sample.sub(tag + 8, sample.size() - (tag + 8));
  const uint64_t words = code.size() / 2;
  // A length beyond what the code can produce is no length of this sample:
  // it would only be filled with silence, up to 4 GiB of it from a few bytes.
  if (!codeCanProduce(limit, words)) {
    fatalError("failed check: the unpacked length %u is more than the %llu words of the run code can produce",
               declared, static_cast<unsigned long long>(words));
  }
  uint64_t produced = 0;
  uint64_t i = 0;
  while (i < words && produced < limit) {
    const int32_t run = signedWord(code.u16le(2 * i++));
    if (run >= 0) {
      // A literal run: the next `run` words are samples. A run that reaches
      // past the code or past the length gives the samples that are there.
      const uint64_t count = std::min({static_cast<uint64_t>(run), words - i, limit - produced});
      if (count > 0) result.runs.push_back({static_cast<uint32_t>(count), true, static_cast<uint32_t>(tag + 8 + 2 * i), 0});
      i += count;
      produced += count;
    } else {
      // A repeat: the next word, -run times (1 to 32768).
      if (i >= words) break;
      const uint16_t value = code.u16le(2 * i++);
      const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(-run), limit - produced);
      result.runs.push_back({static_cast<uint32_t>(count), false, 0, value});
      produced += count;
    }
  }
  return result;
}

}  // namespace

UnpackedSpeech uncompressSpeech(FILE* stream, uint64_t fileSize, uint64_t position, uint32_t size) {
  if (position > fileSize || size > fileSize - position) {
    fatalError("failed check: the speech sample of %u bytes at %llu lies inside the cluster of %llu bytes", size,
               static_cast<unsigned long long>(position), static_cast<unsigned long long>(fileSize));
  }
  std::vector<uint8_t> bytes(size);
  if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0 ||
      readBytes(stream, bytes.data(), bytes.size()) != bytes.size()) {
    fatalError("reading the speech sample of %u bytes at %llu fell short", size,
               static_cast<unsigned long long>(position));
  }
  return unpackSpeech(std::move(bytes));
}

bool unpackedLength(FILE* stream, uint64_t fileSize, uint64_t position, uint32_t size, uint32_t& length) {
  if (position > fileSize || size > fileSize - position) return false;
  std::vector<uint8_t> head(std::min<uint64_t>(size, kTagSearchPositions + 8));
  if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0 ||
      readBytes(stream, head.data(), head.size()) != head.size()) {
    return false;
  }
  const ByteReader sample(head);
  const uint64_t tag = dataTagAt(sample);
  if (tag == kTagSearchPositions || !sample.contains(tag + 4, 4)) return false;
  const uint32_t declared = sample.u32le(tag + 4);
  if (!codeCanProduce(declared / 2, (size - (tag + 8)) / 2)) return false;
  length = declared & ~1u;
  return true;
}
