// The built-in tables of the Loom USA CD track image: where each resource
// lies in the image, and which room file receives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "support/resource/resource_tables.h"

// One supported image, so one offset and one length per record.
using ResourceRecord = BasicResourceRecord<1>;

// Record type codes.
enum : uint32_t {
  kGlobdata = 0,
  kRoom = 1,
  kScript = 2,
  kCostume = 3,
  kCharset = 4,
  kSound = 5,
};

constexpr size_t kRoomSlots = 100;
constexpr size_t kScriptSlots = 200;
constexpr size_t kCostumeSlots = 200;
constexpr size_t kSoundSlots = 80;

// A resource's number is its slot in its type's table.
extern const std::array<ResourceRecord, kRoomSlots> rooms;
extern const std::array<ResourceRecord, kScriptSlots> scripts;
extern const std::array<ResourceRecord, kCostumeSlots> costumes;
extern const std::array<ResourceRecord, kSoundSlots> sounds;
extern const ResourceRecord globdata;
extern const ResourceRecord charset;

// One room file: its number and its list of records. The table of files
// ends with the number -1.
using LflFile = BasicLflFile<ResourceRecord>;
extern const LflFile lflFiles[];

// The tables of the types that the index file records: rooms, scripts,
// costumes and sounds.
extern const TypeTable<ResourceRecord> indexedTables[4];

// The resources of the image that the tables do not place yet: slots that
// must hold data but are empty, and records with data that no file lists.
int missingResources();
