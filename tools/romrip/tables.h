// The built-in tables of the NES Maniac Mansion ROM images: where each
// resource lies in each of the four supported releases, and which room file
// receives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "support/resource/resource_tables.h"

// Offsets and lengths per release, in the order of version_index: USA,
// Europe, Sweden, France. Offsets count from the first byte after the
// 16-byte image header.
using ResourceRecord = BasicResourceRecord<4>;

// Record type codes.
enum : uint32_t {
  kGlobdata = 1,
  kRoom = 2,
  kScript = 3,
  kSound = 4,
  kType5 = 5,
  kGraphics1 = 6,
  kGraphics2 = 7,
  kFirstPairType = 8,  // types 8 to 12, two records each
  kLastPairType = 12,
};

constexpr size_t kGraphics1Slots = 40;
constexpr size_t kGraphics2Slots = 2;
constexpr size_t kRoomSlots = 55;
constexpr size_t kScriptSlots = 179;
constexpr size_t kSoundSlots = 82;
constexpr size_t kType5Slots = 25;
constexpr size_t kPairTypes = kLastPairType - kFirstPairType + 1;

// A resource's number is its slot in its type's table.
extern const std::array<ResourceRecord, kGraphics1Slots> graphics1;
extern const std::array<ResourceRecord, kGraphics2Slots> graphics2;
extern const std::array<ResourceRecord, kRoomSlots> rooms;
extern const std::array<ResourceRecord, kScriptSlots> scripts;
extern const std::array<ResourceRecord, kSoundSlots> sounds;
extern const std::array<ResourceRecord, kType5Slots> type5;
extern const std::array<std::array<ResourceRecord, 2>, kPairTypes> pairs;  // pairs[type - 8]
extern const ResourceRecord globdata;

// One room file: its number and its list of records. The table of files
// ends with the number -1.
using LflFile = BasicLflFile<ResourceRecord>;
extern const LflFile lflFiles[];

// The tables of the types that the index records: rooms, scripts, sounds
// and type-5 resources.
extern const TypeTable<ResourceRecord> indexedTables[4];

// For the detected release: the slots that must hold data but are empty,
// and records with data that no file lists.
int missingResources();
