// Recognises Macintosh data files: a record area of whole 40-byte records
// inside the file, after the 8-byte header, and every record a member inside
// the file under a printable name that can be saved, at least one of them
// not empty.
#include "macfile.h"
#include "recognise/recogniser.h"
#include "support/core/unsafe_names.h"

namespace {

const Kind kMacData = {"mac-data", "a Mac data file", "macunfold"};

constexpr uint64_t kHeader = 8;  // R and L, both BE

bool printable(const MacRecord& record) {
  for (size_t i = 0; i < kNameSize && record.name[i] != '\0'; ++i) {
    const uint8_t c = static_cast<uint8_t>(record.name[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return record.name[0] != '\0';
}

bool recogniseMacData(const Probe& file, Claim& claim) {
  const ByteReader head = file.head();
  if (!head.contains(0, kHeader)) return false;
  const uint64_t area = head.u32be(0);
  const uint64_t length = head.u32be(4);
  std::vector<uint8_t> bytes;
  if (length == 0 || length % kRecordSize != 0 || area < kHeader || !file.read(area, length, bytes)) return false;
  const ByteReader records(bytes);
  bool members = false;
  for (uint64_t at = 0; at < length; at += kRecordSize) {
    const MacRecord record = readRecord(records, at);
    if (!printable(record) || !isPlainFileName(savedName(record))) return false;
    if (uint64_t{record.offset} + record.size > file.size()) return false;
    if (record.size > 0 && record.offset < kHeader) return false;
    members = members || record.size > 0;
  }
  if (!members) return false;
  claim = claimInFolder(kMacData, file, {file.name()});
  return true;
}

}  // namespace

extern const Recogniser kMacDataRecogniser = {kMacData, recogniseMacData};
