// Speech clusters: a header holding a room table and a sample index, then
// the packed samples. The output keeps the header's layout with a new index
// of absolute positions, followed by the encoded samples back to back.
#include "speech.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "endings.h"
#include "gamefiles.h"
#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"
#include "unpack.h"

namespace {

const char* const kRawFile = "tempfile.raw";
constexpr int kSpeechRate = 11025;
// Fills the index area, written big-endian, until the final index is known.
constexpr uint32_t kPlaceholder = 0xDEADBEEF;

// All header words are little-endian. H counts its own word; the words after
// it are the room table (R words, the first of them 4·R), a 0, and the
// sample index of S pairs (offset from the end of the header, size).
struct ClusterHeader {
  uint32_t size = 0;            // H
  std::vector<uint32_t> words;  // the H / 4 - 1 words after H
  uint32_t rooms = 0;           // R
  uint32_t samples = 0;         // S = (H / 4 - R) / 2 - 1

  uint32_t sampleOffset(uint32_t j) const { return words[size_t{rooms} + 1 + 2 * size_t{j}]; }
  uint32_t sampleSize(uint32_t j) const { return words[size_t{rooms} + 2 + 2 * size_t{j}]; }
  // Where the index starts, in the input and in the output alike.
  uint64_t indexStart() const { return 8 + 4 * uint64_t{rooms}; }
  // The output header: H, the room table, the 0 and the index. It is 4 bytes
  // shorter than H when H / 4 - R is odd.
  uint64_t outputHeaderSize() const { return indexStart() + 8 * uint64_t{samples}; }
};

// A failed check of the header: with `quiet` false, else the end of the run.
template <typename... Args>
bool headerFails(bool quiet, const char* format, Args... args) {
  if (!quiet) fatalError(format, args...);
  return false;
}

// Reads and checks the header; a failed check ends the run, or with
// `quiet` gives false.
bool readClusterHeader(FILE* input, uint64_t fileSize, ClusterHeader& h, bool quiet = false) {
  if (fileSize < 4) {
    return headerFails(quiet, "failed check: the cluster of %llu bytes holds its 4-byte header size",
                       static_cast<unsigned long long>(fileSize));
  }
  h.size = ByteReader(input, 4, "header size").u32le();
  if (h.size % 4 != 0) return headerFails(quiet, "failed check: header size %u is a multiple of 4", h.size);
  if (h.size < 8) return headerFails(quiet, "failed check: header size %u is at least 8", h.size);
  if (h.size > fileSize) {
    return headerFails(quiet, "failed check: the header of %u bytes lies inside the cluster of %llu bytes", h.size,
                       static_cast<unsigned long long>(fileSize));
  }
  std::vector<uint8_t> bytes(h.size - 4);
  if (readBytes(input, bytes.data(), bytes.size()) != bytes.size()) {
    return headerFails(quiet, "reading the header of %u bytes fell short", h.size);
  }
  const ByteReader view(bytes);
  h.words.resize(bytes.size() / 4);
  for (size_t k = 0; k < h.words.size(); ++k) h.words[k] = view.u32le(4 * k);

  if (h.words[0] % 4 != 0) return headerFails(quiet, "failed check: room table size %u is a multiple of 4", h.words[0]);
  h.rooms = h.words[0] / 4;
  // H / 4 - R >= 2: room for the word after the table, and no negative count.
  if (h.rooms > h.size / 4 - 2) {
    return headerFails(quiet,
                       "failed check: the room table of %u words and the word after it fit the header of %u bytes",
                       h.rooms, h.size);
  }
  if (h.words[h.rooms] != 0) {
    return headerFails(quiet, "failed check: the word after the room table (%u) is 0", h.words[h.rooms]);
  }
  h.samples = (h.size / 4 - h.rooms) / 2 - 1;
  return true;
}

// Ends the run after a write that fell short, with the line that says why
// when the cause is known.
[[noreturn]] void writeFellShort(const std::string& what, const std::string& name, int error) {
  endRunWith(kWriteFellShort, formatText(kWriteFellShort.format, what.c_str(), name.c_str()),
             error != 0 ? name + ": " + std::strerror(error) : "");
}

void checkWritten(FILE* stream, const std::string& what, const std::string& name) {
  const bool flushed = std::fflush(stream) == 0;
  const int error = errno;
  if (!flushed || std::ferror(stream)) {
    const int noted = takeFailedWrite(stream);
    writeFellShort(what, name, noted != 0 ? noted : (flushed ? 0 : error));
  }
}

void writeHeaderWithPlaceholders(FILE* output, const ClusterHeader& h, const std::string& name) {
  writeU32LE(output, h.size);
  for (uint32_t k = 0; k <= h.rooms; ++k) writeU32LE(output, h.words[k]);  // the table and its 0
  for (uint64_t k = 0; k < 2 * uint64_t{h.samples}; ++k) writeU32BE(output, kPlaceholder);
  checkWritten(output, "the header", name);
}

// Bytes of PCM gathered before each write: a sound of speech goes to its
// file in one write, and a longer one in pieces of this size.
constexpr size_t kRawPiece = size_t{1} << 20;

// The unpacked sample as raw little-endian PCM: the runs, then silence up
// to its length.
void writeRawFile(const UnpackedSpeech& speech, int j, const std::string& rawName) {
  WrittenFile raw = WrittenFile::scratch(rawName);
  if (!raw.isOpen()) fatalError("cannot create %s", rawName.c_str());
  std::vector<uint8_t> piece(std::min<size_t>(speech.length, kRawPiece));
  size_t filled = 0;
  bool whole = true;
  int error = 0;
  // Calls fill(out, bytes, done) for `total` bytes, `done` of them filled before.
  const auto gather = [&](uint64_t total, const auto& fill) {
    for (uint64_t done = 0; done < total && whole;) {
      if (filled == piece.size()) {
        whole = std::fwrite(piece.data(), 1, filled, raw.stream()) == filled;
        if (!whole) error = errno;
        filled = 0;
      }
      const size_t bytes = static_cast<size_t>(std::min<uint64_t>(total - done, piece.size() - filled));
      fill(piece.data() + filled, bytes, done);
      filled += bytes;
      done += bytes;
    }
  };
  uint64_t produced = 0;
  for (const SampleRun& run : speech.runs) {
    const uint64_t bytes = 2 * uint64_t{run.count};
    if (run.literal) {
      gather(bytes, [&](uint8_t* out, size_t n, uint64_t done) { std::memcpy(out, &speech.packed[run.from + done], n); });
    } else {
      const uint8_t value[2] = {static_cast<uint8_t>(run.value), static_cast<uint8_t>(run.value >> 8)};
      gather(bytes, [&](uint8_t* out, size_t n, uint64_t) {
        for (size_t k = 0; k < n; k += 2) std::memcpy(out + k, value, 2);
      });
    }
    produced += bytes;
  }
  gather(speech.length - produced, [](uint8_t* out, size_t n, uint64_t) { std::memset(out, 0, n); });
  if (whole && std::fwrite(piece.data(), 1, filled, raw.stream()) != filled) {
    whole = false;
    error = errno;
  }
  const std::string what = "speech sample " + std::to_string(j);
  if (!whole) writeFellShort(what, rawName, error);
  if (!raw.commit()) writeFellShort(what, rawName, raw.error());
}

// Appends the encoder's whole output file at `position`, the current end of
// the output cluster, and returns its length.
uint32_t appendEncoded(FILE* output, const char* encoded, uint64_t position, int j, const std::string& name) {
  const InputFile in(encoded);
  if (!in.isOpen()) fatalError("cannot open the encoder output %s", encoded);
  const uint64_t length = in.size();
  if (position + length > UINT32_MAX) {
    fatalError("failed check: encoded sample %d ends within the 4 GiB that the index of %s can address", j,
               name.c_str());
  }
  if (copyBytes(in.stream(), output, length) != length) fatalError("reading the encoder output %s fell short", encoded);
  checkWritten(output, "encoded sample " + std::to_string(j), name);
  return static_cast<uint32_t>(length);
}

// The output is patched in place (its index) before it is put in place whole.
void convertCluster(const InputFile& cluster, WrittenFile& output, const Encoder& encoder, const char* encoderOutput,
                    JobRunner& jobs) {
  FILE* input = cluster.stream();
  const std::string& name = output.path();
  ClusterHeader h;
  readClusterHeader(input, cluster.size(), h);
  writeHeaderWithPlaceholders(output.stream(), h, name);

  std::vector<uint32_t> index(2 * size_t{h.samples}, 0);  // (position, length) pairs
  std::printf("converting %d samples\n", static_cast<int>(h.samples));
  jobs.expect(h.samples, "sounds");
  // The encoded samples are appended as the jobs finish, in sample order.
  uint64_t end = h.outputHeaderSize();
  FILE* out = output.stream();
  for (uint32_t j = 0; j < h.samples; ++j) {
    const int number = static_cast<int>(j);
    const uint32_t offset = h.sampleOffset(j);
    const uint32_t size = h.sampleSize(j);
    const int slot = jobs.begin();
    if (offset == 0 && size == 0) {
      std::printf("sample %5d: skipped\n", number);
      jobs.submit(Job{});
      continue;
    }
    std::printf("sample %5d: ", number);  // the encoder's own output follows on this line
    const std::string rawName = slotName(kRawFile, slot);
    const std::string encoded = slotName(encoderOutput, slot);
    {
      const UnpackedSpeech speech = uncompressSpeech(input, cluster.size(), uint64_t{h.size} + offset, size);
      if (speech.length == 0) fatalError("unable to handle speech sample %d", number);
      writeRawFile(speech, number, rawName);
    }
    jobs.submit(encoderJob(rawName.c_str(), 1, kSpeechRate, encoded.c_str(), encoder, number, [=, &index, &end] {
      const uint32_t length = appendEncoded(out, encoded.c_str(), end, number, name);
      index[2 * size_t{j}] = static_cast<uint32_t>(end);
      index[2 * size_t{j} + 1] = length;
      end += length;
    }));
  }
  jobs.finish();

  if (fseeko(out, static_cast<off_t>(h.indexStart()), SEEK_SET) != 0) {
    fatalError("cannot seek to the index of %s", name.c_str());
  }
  for (const uint32_t word : index) writeU32LE(out, word);
  if (!output.commit()) writeFellShort("the index", name, output.error());
}

}  // namespace

std::vector<std::string> speechTemporaries(const char* encoderOutput, int slots) {
  std::vector<std::string> names = {kRawFile, encoderOutput};
  for (const std::string& name : extraSlotNames({kRawFile, encoderOutput}, slots)) names.push_back(name);
  return names;
}

void checkSpeechRoom(EncoderKind kind) {
  SpaceNeed need;
  const char* extension = kind == Vorbis ? "CLV" : "CL3";
  for (int cd = 1; cd <= 2; ++cd) {
    const InputFile cluster(speechClusterPath(cd, "CLU"));
    ClusterHeader h;
    if (!cluster.isOpen() || !readClusterHeader(cluster.stream(), cluster.size(), h, true)) continue;
    for (uint32_t j = 0; j < h.samples; ++j) {
      const uint32_t offset = h.sampleOffset(j);
      const uint32_t size = h.sampleSize(j);
      if (offset == 0 && size == 0) continue;
      uint32_t length = 0;
      if (!unpackedLength(cluster.stream(), cluster.size(), uint64_t{h.size} + offset, size, length)) break;
      need.scratch(kRawFile, length);
    }
    need.output(speechClusterPath(cd, extension), h.outputHeaderSize());
  }
  need.removed(kRawFile);
  need.check();
}

bool convertSpeech(const Encoder& given, const char* encoderOutput, JobRunner& jobs) {
  // The speech is raw 16-bit little-endian mono PCM.
  Encoder encoder = given;
  setRawFormat(encoder.settings, 1, 0, 16);
  bool allCreated = true;
  const char* extension = encoder.kind == Vorbis ? "CLV" : "CL3";
  for (int cd = 1; cd <= 2; ++cd) {
    const InputFile input(speechClusterPath(cd, "CLU"));
    if (!input.isOpen()) {
      std::printf("Unable to open \"SPEECH%d.CLU\".\n", cd);
      std::printf("Please copy the \"SPEECH.CLU\" from CD %d\nand rename it to \"SPEECH%d.CLU\".\n", cd, cd);
      printFileReason(input.path(), input.error());
      continue;
    }
    const std::string name = speechClusterPath(cd, extension);
    WrittenFile output = WrittenFile::output(name);
    if (!output.isOpen()) {
      std::printf("Unable to create file \"%s\".\n", name.c_str());
      std::printf("Please make sure you've got write permission in this directory.\n");
      printFileReason(name, output.error());
      allCreated = false;
      continue;
    }
    std::printf("Converting CD %d...\n", cd);
    convertCluster(input, output, encoder, encoderOutput, jobs);
  }
  for (const std::string& temporary : speechTemporaries(encoderOutput, jobs.slots())) {
    std::remove(temporary.c_str());
  }
  return allCreated;
}
