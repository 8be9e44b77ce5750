// Resources of the ROM image and how each kind is written.
//
// Rooms and scripts carry their own 16-bit length and are copied as they
// are; every other kind except the global data gets a 16-bit prefix of its
// length + 2. Graphics and sounds have no length of their own: their data is
// walked to its end and the bytes consumed must match the table. All values
// are little-endian, and write_byte complements every byte.
#include "extract.h"

#include <sys/types.h>

#include <cstdint>

#include "support/core/diagnostics.h"

namespace {

constexpr off_t kHeaderSize = 16;  // table offsets count from the end of the image header

uint8_t copyByte(FILE* image, FILE* out) {
  const uint8_t value = read_byte(image);
  write_byte(out, value);
  return value;
}

// The bytes of the image consumed since the resource's start must be the
// table's length.
void checkConsumed(FILE* image, const ResourceRecord& record, const char* kind) {
  const int64_t consumed = static_cast<int64_t>(ftello(image)) - kHeaderSize - res_offset(record);
  resource::check(consumed == res_length(record),
        "extract_resource - length mismatch while extracting %s resource (was %04X, should be %04X)", kind,
        static_cast<unsigned>(consumed), res_length(record));
}

void extractRoomOrScript(FILE* image, FILE* out, const ResourceRecord& record) {
  const uint16_t length = read_word(image);
  resource::check(length == res_length(record),
        "extract_resource - length mismatch while extracting room/script resource (was %04X, should be %04X)", length,
        res_length(record));
  if (fseeko(image, -2, SEEK_CUR) != 0) failedCheck("the image can seek back to the length word");
  copy_resource_bytes(image, out, length);
}

// Tile graphics: a tile count n (0 meaning 257), then runs that cover
// 16 bytes a tile. A control byte c covers c & 0x7F bytes: with bit 7 set as
// that many literal bytes, otherwise as one byte repeated.
void extractGraphics(FILE* image, FILE* out, const ResourceRecord& record) {
  write_word(out, res_length(record) + 2u);
  const uint8_t n = copyByte(image, out);
  const uint32_t tiles = n == 0 ? 257 : n;
  const uint32_t total = (tiles * 16) & 0xFFFF;
  for (uint32_t covered = 0; covered < total;) {
    const uint8_t c = copyByte(image, out);
    const uint32_t k = c & 0x7F;
    if (c & 0x80) {
      copy_resource_bytes(image, out, k);
    } else if (k > 0) {
      copy_resource_bytes(image, out, 1);
    }
    covered += k;
  }
  checkConsumed(image, record, "graphics");
}

bool isEndMark(uint8_t value) { return value == 0xFE || value == 0xFF; }

// Sounds come in two kinds, told by their first two bytes: 2, 100 is a run
// of bytes up to an end mark; 0, 1 or 4 followed by 10 is a list of
// commands, each a byte up to 0x0F with 4 more bytes or a higher byte with
// one more, up to an end mark.
void extractSound(FILE* image, FILE* out, const ResourceRecord& record) {
  const uint8_t a = read_byte(image);
  const uint8_t b = read_byte(image);
  if (a == 2 && b == 100) {
    write_word(out, res_length(record) + 2u);
    write_byte(out, a);
    write_byte(out, b);
    while (!isEndMark(copyByte(image, out))) {
    }
  } else if ((a == 0 || a == 1 || a == 4) && b == 10) {
    write_word(out, res_length(record) + 2u);
    write_byte(out, a);
    write_byte(out, b);
    for (;;) {
      const uint8_t c = copyByte(image, out);
      if (isEndMark(c)) break;
      copy_resource_bytes(image, out, c <= 0x0F ? 4 : 1);
    }
  } else {
    resource::fail("extract_resource - unknown sound type %i/%i detected", a, b);
  }
  checkConsumed(image, record, "sound");
}

}  // namespace

void extract_resource(FILE* image, FILE* out, const ResourceRecord* record) {
  if (!seek_resource(image, record, kHeaderSize)) return;
  const uint16_t length = res_length(*record);
  switch (record->type) {
    case kGlobdata:
      copy_resource_bytes(image, out, length);
      break;
    case kRoom:
    case kScript:
      extractRoomOrScript(image, out, *record);
      break;
    case kType5:
    case 8:  // types 8 to 12
    case 9:
    case 10:
    case 11:
    case 12:
      write_word(out, length + 2u);
      copy_resource_bytes(image, out, length);
      break;
    case kGraphics1:
    case kGraphics2:
      extractGraphics(image, out, *record);
      break;
    case kSound:
      extractSound(image, out, *record);
      break;
    default:
      resource::fail("extract_resource - unknown resource type %i specified!", static_cast<int>(record->type));
  }
}
