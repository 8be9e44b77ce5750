// Console messages, byte readers and writers and the resource table entry of
// the two resource extractors (discrip and romrip).
//
// All multi-byte values are little-endian. The routines come in two forms,
// one for each tool:
//   Plain         a failed check prints its message and the caller goes on;
//                 bytes are written as they are (discrip).
//   Complemented  a failed check ends the run with status 1; every byte
//                 written is stored complemented (XOR 0xFF) (romrip).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class ResourceIoForm { Plain, Complemented };

// The form of the run, chosen by the tool's main before the first resource
// is read (Plain until then). It is process-wide because the routines keep
// the arguments their messages are named for (a stream, a value), and one
// run has one form.
void use_resource_io_form(ResourceIoForm form);

// The three message routines, whose names are common words.
namespace resource {
// Formats to standard output and ends the line.
void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats to standard error, ends the line and ends the run with status 1.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// When the condition is false: formats to standard error and ends the line;
// then returns (Plain) or ends the run with status 1 (Complemented).
void check(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
}  // namespace resource

// Readers. A short read fails a check named after the reader; in the Plain
// form the reader then returns all ones (0xFF, 0xFFFF), so that a chunk list
// read past the end meets its end mark.
uint8_t read_byte(FILE* stream);
uint16_t read_word(FILE* stream);

void write_byte(FILE* stream, uint32_t value);  // the low 8 bits
void write_word(FILE* stream, uint32_t value);  // the low 16 bits
void write_dword(FILE* stream, uint32_t value);

// Counted forms: they add the bytes read or written to a running 16-bit
// count, which wraps modulo 65536. A failed read is counted too.
uint8_t read_cbyte(FILE* stream, uint16_t& count);
uint16_t read_cword(FILE* stream, uint16_t& count);
void write_cbyte(FILE* stream, uint32_t value, uint16_t& count);
void write_cword(FILE* stream, uint32_t value, uint16_t& count);
void write_cdword(FILE* stream, uint32_t value, uint16_t& count);

// Copies up to `count` bytes with read_byte and write_byte, stopping at the
// first short read (after its message). Returns the bytes copied.
uint32_t copy_resource_bytes(FILE* from, FILE* to, uint32_t count);
// The same with read_cbyte and write_cbyte; only the writes are added to
// `written`.
uint32_t copy_resource_cbytes(FILE* from, FILE* to, uint32_t count, uint16_t& written);

// A two-letter block tag as the little-endian word that puts its first
// letter first on disk ("RO" is 0x4F52).
constexpr uint16_t tag_word(const char* tag) {
  return static_cast<uint16_t>(static_cast<uint8_t>(tag[0]) | static_cast<uint8_t>(tag[1]) << 8);
}

// The index of the detected input version, set once by the tool's main.
extern int32_t version_index;
// version_index as an array index, checked against the number of versions.
size_t version_slot(size_t versions);

// One entry of a built-in resource table: where the resource lies in the
// input image and how long it is, per supported version, and its type code.
// A record whose offset and length are both 0 is an empty slot.
template <size_t Versions>
struct BasicResourceRecord {
  uint32_t offset[Versions];
  uint16_t length[Versions];
  uint32_t type;
};

template <size_t Versions>
uint32_t res_offset(const BasicResourceRecord<Versions>& record) {
  return record.offset[version_slot(Versions)];
}

template <size_t Versions>
uint16_t res_length(const BasicResourceRecord<Versions>& record) {
  return record.length[version_slot(Versions)];
}

// Places the stream at `position`; one that cannot lie past its end is put
// at its end instead, where a read meets the end as it would past a file's.
// False when it cannot be placed.
bool place_at(FILE* stream, uint64_t position);
// Positions the stream as place_at() does, ending the run when it cannot.
void seek_to(FILE* stream, uint64_t position);

// The first steps of extract_resource: a missing record fails a check, an
// empty slot is passed over, and otherwise the image is positioned at the
// resource, whose offset counts from `base`. True when there is data to read.
template <size_t Versions>
bool seek_resource(FILE* image, const BasicResourceRecord<Versions>* record, uint64_t base);

template <size_t Versions>
bool res_empty(const BasicResourceRecord<Versions>& record) {
  return res_offset(record) == 0 && res_length(record) == 0;
}

template <size_t Versions>
bool seek_resource(FILE* image, const BasicResourceRecord<Versions>* record, uint64_t base) {
  if (!record) {
    resource::check(false, "extract_resource - no resource specified");
    return false;
  }
  if (res_empty(*record)) return false;
  seek_to(image, base + res_offset(*record));
  return true;
}
