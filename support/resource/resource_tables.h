// The built-in tables of the resource extractors: tables of empty slots,
// the lists of the room files, and questions about them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One room file: its number and its records, the list ending with a null
// reference. A table of files ends with the number -1.
template <typename Record>
struct BasicLflFile {
  int32_t number;
  const Record* const* list;
};

// A table whose every slot is an empty record of the given type.
template <typename Record, size_t Slots>
constexpr std::array<Record, Slots> empty_table(uint32_t type) {
  std::array<Record, Slots> table{};
  for (Record& record : table) record.type = type;
  return table;
}

// The slot of a record in a table, or -1 when it is not one of its records.
template <typename Record, size_t Slots>
int slot_in(const std::array<Record, Slots>& table, const Record* record) {
  for (size_t slot = 0; slot < Slots; ++slot) {
    if (&table[slot] == record) return static_cast<int>(slot);
  }
  return -1;
}

// True when some file of the table lists the record.
template <typename Record>
bool is_listed(const BasicLflFile<Record>* files, const Record* record) {
  for (const BasicLflFile<Record>* file = files; file->number != -1; ++file) {
    for (const Record* const* entry = file->list; *entry; ++entry) {
      if (*entry == record) return true;
    }
  }
  return false;
}
