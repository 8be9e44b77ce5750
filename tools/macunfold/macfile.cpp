// Macintosh data files: reading records and saving members.
#include "macfile.h"

#include <cstring>
#include <new>

#include "endings.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"

namespace {

// Decodes member records and copies each member's bytes from the data file into a file of its own.
// The caller takes a record from readRecord, gets its file name from savedName and passes both to
// saveMember, which seeks, reads the member whole into the caller's buffer, writes it and commits.
// Failures end the run, except that a target which is the data file itself only gives a warning
// and false.
void seekOrFail(FILE* data, uint64_t position) {
  if (position > INT64_MAX || fseeko(data, static_cast<off_t>(position), SEEK_SET) != 0) {
    fatalError("Seek error.");
  }
}

}  // namespace

bool MacRecord::nameTerminated() const {
  for (size_t i = 0; i < kNameSize; ++i) {
    if (name[i] == '\0') return true;
  }
  return false;
}

MacRecord readRecord(ByteReader records, uint64_t position) {
  MacRecord record;
  record.offset = records.u32be(position);
  record.size = records.u32be(position + 4);
  // Fills the first 32 of the 33 bytes; the last keeps its initial NUL, which savedName needs to
  // find the end of a name stored without one.
  std::memcpy(record.name, records.sub(position + 8, kNameSize).data(), kNameSize);
  return record;
}

std::string savedName(const MacRecord& record) {
  std::string name(record.name);  // up to the first NUL, at most 32 bytes
  if (name.size() == kNameSize) {
    name.pop_back();
  }
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

uint8_t* MemberBuffer::reserve(size_t size) {
  // The test of bytes_ lets a first request for 0 bytes allocate too, since a null result would
  // make saveMember end the run on an empty member.
  if (size > capacity_ || !bytes_) {
    bytes_.reset();  // the old buffer goes before the larger one is asked for
    capacity_ = 0;
    bytes_.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes_) return nullptr;
    capacity_ = size;
  }
  return bytes_.get();
}

bool saveMember(FILE* data, const char* dataPath, const platform::FileInfo& dataIdentity, const MacRecord& record,
                const std::string& name, MemberBuffer& buffer) {
  seekOrFail(data, record.offset);
  WrittenFile out = WrittenFile::member(name, dataIdentity);
  if (out.status() == WrittenFile::IsInput) {
    printWarning("'%s' not saved: it is the data file itself", name.c_str());
    return false;
  }
  if (!out.isOpen()) {
    failIn(kMemberFailure, kMemberFailure.cannotOpen, name, out.error());
  }
  uint8_t* bytes = buffer.reserve(record.size);
  if (!bytes) {
    fatalError("Could not allocate %ld bytes of memory.", static_cast<long>(record.size));
  }
  if (readBytes(data, bytes, record.size) != record.size) {
    fatalError("Could not read '%s'.", dataPath);
  }
  if (std::fwrite(bytes, 1, record.size, out.stream()) != record.size) {
    failIn(kMemberFailure, kMemberFailure.cannotWrite, name, errno);
  }
  if (!out.commit()) failIn(kMemberFailure, kMemberFailure.cannotWrite, name, out.error());
  return true;
}
