// The built-in tables of the resource extractors: tables of empty slots,
// the lists of the room files, the slot of a record in the table of its
// type, and the counts of what the tables do not place yet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/resource/resource_io.h"

// One room file: its number and its records, the list ending with a null
// reference. A table of files ends with the number -1.
template <typename Record>
struct BasicLflFile {
  int32_t number;
  const Record* const* list;
};

// The table of one resource type: a resource's number is its slot there.
template <typename Record>
struct TypeTable {
  uint32_t type;
  std::span<const Record> records;
};

// A table whose every slot is an empty record of the given type.
template <typename Record, size_t Slots>
constexpr std::array<Record, Slots> empty_table(uint32_t type) {
  std::array<Record, Slots> table{};
  for (Record& record : table) record.type = type;
  return table;
}

// The slot of a record in its table, or -1 when it is not one of its records.
template <typename Record>
int slot_in(std::span<const Record> table, const Record* record) {
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (&table[slot] == record) return static_cast<int>(slot);
  }
  return -1;
}

// The slot of a record in the table of its type among `tables`, or -1 when
// no table has its type or it is not one of that table's records.
template <typename Record>
int slot_of(std::span<const TypeTable<Record>> tables, const Record* record) {
  for (const TypeTable<Record>& table : tables) {
    if (table.type == record->type) return slot_in(table.records, record);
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

// The slots of a table that hold data.
template <typename Record>
int count_with_data(std::span<const Record> table) {
  int count = 0;
  for (const Record& record : table) count += res_empty(record) ? 0 : 1;
  return count;
}

// A slot passed over by a count; null passes over none.
using SlotExempt = bool (*)(size_t slot);

// The slots, other than exempt ones, whose record holds data that no file lists.
template <typename Record>
int count_unlisted(std::span<const Record> table, const BasicLflFile<Record>* files, SlotExempt exempt = nullptr) {
  int count = 0;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (exempt && exempt(slot)) continue;
    if (!res_empty(table[slot]) && !is_listed(files, &table[slot])) ++count;
  }
  return count;
}

// The slots, other than exempt ones, that are empty or whose record no file lists.
template <typename Record>
int count_unplaced(std::span<const Record> table, const BasicLflFile<Record>* files, SlotExempt exempt = nullptr) {
  int count = 0;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (exempt && exempt(slot)) continue;
    if (res_empty(table[slot]) || !is_listed(files, &table[slot])) ++count;
  }
  return count;
}
