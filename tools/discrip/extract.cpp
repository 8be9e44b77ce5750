// Resources of the CD track image and their blocks in the room files.
//
// In the image each resource starts with a 5-byte header: its length L
// (16 bits, header included), an unused byte, a tag byte and an unused byte.
// In the output each block starts with its size (32 bits, header included)
// and two tag letters. All values are little-endian.
#include "extract.h"

#include <sys/types.h>

#include <cstdint>

#include "support/core/diagnostics.h"
#include "support/resource/resource_files.h"

namespace {

// The resources that carry the 5-byte header.
struct BlockType {
  const char* name;  // as the messages give it
  uint8_t imageTag;
  uint16_t outputTag;
};

const BlockType* blockType(uint32_t type) {
  static const BlockType kGlobdataBlock = {"globdata", 0x11, tag_word("0O")};
  static const BlockType kRoomBlock = {"room", 0x01, tag_word("RO")};
  static const BlockType kScriptBlock = {"script", 0x02, tag_word("SC")};
  static const BlockType kCostumeBlock = {"costume", 0x03, tag_word("CO")};
  switch (type) {
    case kGlobdata:
      return &kGlobdataBlock;
    case kRoom:
      return &kRoomBlock;
    case kScript:
      return &kScriptBlock;
    case kCostume:
      return &kCostumeBlock;
    default:
      return nullptr;
  }
}

// The image is a file whose size is known, so a short read means that it
// ends inside a resource. The reader has reported it; going on would only
// write bytes that are not in the image, so the run ends here.
void endIfCut(FILE* image) {
  if (std::feof(image) || std::ferror(image)) endRun(kImageCut);
}

uint8_t imageByte(FILE* image) {
  uint16_t unused = 0;  // the count of the image reads is not used
  const uint8_t value = read_cbyte(image, unused);
  endIfCut(image);
  return value;
}

uint16_t imageWord(FILE* image) {
  uint16_t unused = 0;
  const uint16_t value = read_cword(image, unused);
  endIfCut(image);
  return value;
}

void copyOrEnd(FILE* image, FILE* out, uint32_t count) {
  if (copy_resource_bytes(image, out, count) != count) endRun(kImageCut);
}

void copyCountedOrEnd(FILE* image, FILE* out, uint32_t count, uint16_t& written) {
  if (copy_resource_cbytes(image, out, count, written) != count) endRun(kImageCut);
}

// Reads and checks the 5-byte header; the length it gives governs the copy.
uint16_t readHeader(FILE* image, const BlockType& block, const ResourceRecord& record) {
  const uint16_t length = imageWord(image);
  imageByte(image);
  const uint8_t tag = imageByte(image);
  imageByte(image);
  resource::check(length == res_length(record),
        "extract_resource(%s) - length mismatch while extracting resource (was %04X, expected %04X)", block.name,
        length, res_length(record));
  resource::check(tag == block.imageTag, "extract_resource(%s) - resource tag is incorrect!", block.name);
  return length;
}

// Global data, scripts and costumes: the body as it is. The size is that of
// the block written (L + 1 for a header that is not cut short), at full
// width, so a resource of 0xFFFF bytes does not get the size 0.
void extractPlain(FILE* image, FILE* out, const BlockType& block, const ResourceRecord& record) {
  const uint16_t length = readHeader(image, block, record);
  const uint32_t body = length > 5 ? length - 5u : 0u;
  write_dword(out, body + 6);
  write_word(out, block.outputTag);
  copyOrEnd(image, out, body);
}

const char* chunkTag(uint8_t type) {
  switch (type) {
    case 9:
      return "BX";
    case 11:
      return "EN";
    case 12:
      return "EX";
    case 13:
      return "OI";
    case 14:
      return "OC";
    case 15:
      return "LC";
    case 16:
      return "LS";
    default:
      return nullptr;
  }
}

// One chunk of a room body, w bytes long with its 3-byte header (w and the
// type t). A "BX" chunk has two more header bytes that are dropped. Counts
// are 16-bit, so a w too small for its header wraps as the format's own
// arithmetic does.
void convertChunk(FILE* image, FILE* out, uint16_t w, uint8_t t, uint16_t& written) {
  const char* tag = chunkTag(t);
  if (!tag) {
    const uint16_t skipped = static_cast<uint16_t>(w - 3);
    const off_t at = ftello(image);
    if (at < 0 || !place_at(image, static_cast<uint64_t>(at) + skipped)) failedCheck("the image can seek past a room chunk");
    resource::log_line("extract_resource(room) - unknown resource tag encountered: len %04X type %02X", skipped, t);
    return;
  }
  uint16_t body = static_cast<uint16_t>(w - 3);
  if (t == 9) {
    imageWord(image);
    body = static_cast<uint16_t>(w - 5);
  }
  write_cdword(out, body + 6u, written);
  write_cword(out, tag_word(tag), written);
  copyCountedOrEnd(image, out, body, written);
}

// A seek of an output file fails only after a failed write, which closing
// the file reports; any other failure is a fault of its own.
void seekOutput(FILE* out, off_t position, int whence) {
  if (fseeko(out, position, whence) != 0 && !std::ferror(out)) failedCheck("the output file can seek");
}

// A room: its chunks, up to the end mark 0xFFFF, become one "RO" block.
void extractRoom(FILE* image, FILE* out, const ResourceRecord& record) {
  readHeader(image, *blockType(kRoom), record);
  const off_t start = ftello(out);
  uint16_t written = 0;
  write_cdword(out, 0, written);  // the size, filled in below
  write_cword(out, tag_word("RO"), written);
  for (;;) {
    const uint16_t w = imageWord(image);
    if (w == 0xFFFF) break;
    const uint8_t t = imageByte(image);
    convertChunk(image, out, w, t, written);
  }
  // The running count is 16 bits wide, so it wraps for a block of 64 KiB or
  // more; the output positions give the size at full width. (After a failed
  // write the positions say nothing; closing the file reports the failure.)
  const off_t end = ftello(out);
  const uint64_t size = static_cast<uint64_t>(end - start);
  const bool sizeFits = start >= 0 && end >= start && size <= UINT32_MAX;
  if (!std::ferror(out) && (!sizeFits || static_cast<uint16_t>(size) != written)) {
    failedCheck("the room block size matches the bytes written");
  }
  seekOutput(out, start, SEEK_SET);
  write_dword(out, static_cast<uint32_t>(size));
  seekOutput(out, 0, SEEK_END);
}

// The character set has no header in the image: the table's length is the
// data. Its own header is a 16-bit size (header included) and a zero word.
void extractCharset(FILE* image, FILE* out, const ResourceRecord& record) {
  const uint16_t length = res_length(record);
  write_word(out, length + 4u);
  write_word(out, 0);
  copyOrEnd(image, out, length);
}

}  // namespace

void extract_resource(FILE* image, FILE* out, const ResourceRecord* record) {
  if (!seek_resource(image, record, 0)) return;
  switch (record->type) {
    case kGlobdata:
    case kScript:
    case kCostume:
      extractPlain(image, out, *blockType(record->type), *record);
      break;
    case kRoom:
      extractRoom(image, out, *record);
      break;
    case kCharset:
      extractCharset(image, out, *record);
      break;
    case kSound:
      resource::check(false, "extract_resource(sound) - sound resources are not supported!");
      break;
    default:
      resource::log_line("extract_resource - unknown resource type %i specified!", static_cast<int>(record->type));
      break;
  }
}
