// Recognises voice banks: a single file whose offset table ends at the first
// sample and whose every entry points at a VOC or WAVE sample after it, and
// the index "voices.idx" whose records point at samples of the data files
// "voices<n>.dat" beside it.
#include <cstring>
#include <map>
#include <memory>

#include "bank.h"
#include "recognise/embedded.h"
#include "recognise/recogniser.h"

namespace {

const Kind kVoiceBank = {"voice-bank", "a voice bank", "voicebankpack"};
const Kind kVoiceBankSet = {"voice-bank-set", "the index of a voice bank with its data files", "voicebankpack"};

bool sampleAt(const Probe& file, uint64_t position) { return vocAt(file, position) || waveAt(file, position); }

// Where the table ends: the first multiple of 4 that begins with "Creative"
// or "RIFF", as the tool finds it.
bool tableEnd(const Probe& file, std::vector<uint8_t>& table, uint64_t& end) {
  const uint64_t most = 4 * (uint64_t{kMaxEntries} + 1) + 4;
  if (!file.read(0, file.size() < most ? file.size() : most, table)) return false;
  for (end = 0; end + 4 <= table.size(); end += 4) {
    if (std::memcmp(table.data() + end, "RIFF", 4) == 0) return true;
    if (end + 8 <= table.size() && std::memcmp(table.data() + end, "Creative", 8) == 0) return true;
  }
  return false;
}

bool recogniseBank(const Probe& file, Claim& claim) {
  std::vector<uint8_t> table;
  uint64_t end = 0;
  if (!tableEnd(file, table, end)) return false;
  const uint64_t entries = end / 4;
  if (entries < 2 || entries > kMaxEntries) return false;
  const ByteReader view(table);
  for (uint64_t k = 1; k < entries; ++k) {
    const uint64_t position = view.u32le(4 * k);
    if (position < end || !sampleAt(file, position)) return false;
  }
  claim = claimInFolder(kVoiceBank, file, {file.name()});
  return true;
}

bool recogniseBankSet(const Probe& file, Claim& claim) {
  if (file.name() != "voices.idx") return false;
  const uint64_t records = file.size() / 6;
  std::vector<uint8_t> bytes;
  if (records < 2 || records > kMaxEntries || !file.read(0, 6 * records, bytes)) return false;
  const ByteReader index(bytes);
  std::map<uint32_t, std::unique_ptr<Probe>> dataFiles;
  // The last record gets no entry and is not converted.
  for (uint64_t k = 0; k + 1 < records; ++k) {
    const uint32_t number = index.u16be(6 * k);
    std::unique_ptr<Probe>& data = dataFiles[number];
    if (!data) data = std::make_unique<Probe>(file.besides(macDataFileName(number)));
    if (!data->ok() || !sampleAt(*data, index.u32be(6 * k + 2))) return false;
  }
  claim = claimInFolder(kVoiceBankSet, file, {"mac"});
  for (const auto& [number, data] : dataFiles) claim.companions.push_back(macDataFileName(number));
  return true;
}

}  // namespace

extern const Recogniser kVoiceBankRecogniser = {kVoiceBank, recogniseBank};
extern const Recogniser kVoiceBankSetRecogniser = {kVoiceBankSet, recogniseBankSet};
