// The built-in tables of the NES Maniac Mansion ROM images.
//
// The rows below are the positions and lists known so far; every other slot
// is an empty record, and a list of which only the leading entries are
// known holds only those. missingResources() counts what is still to be
// filled in, so a completed table needs no change anywhere else.
#include "tables.h"

namespace {

constexpr std::array<ResourceRecord, kGraphics1Slots> graphics1Table() {
  auto table = empty_table<ResourceRecord, kGraphics1Slots>(kGraphics1);
  table[0] = {{0x4001, 0x4001, 0x4001, 0x4001}, {0x03C9, 0x03B9, 0x03F0, 0x0426}, kGraphics1};
  return table;
}

constexpr std::array<ResourceRecord, kRoomSlots> roomTable() {
  auto table = empty_table<ResourceRecord, kRoomSlots>(kRoom);
  table[1] = {{0x14001, 0x14001, 0x14001, 0x14001}, {0x0D0C, 0x0D0C, 0x0D12, 0x0D76}, kRoom};
  return table;
}

constexpr std::array<std::array<ResourceRecord, 2>, kPairTypes> pairTables() {
  std::array<std::array<ResourceRecord, 2>, kPairTypes> tables{};
  for (size_t i = 0; i < kPairTypes; ++i)
    tables[i] = empty_table<ResourceRecord, 2>(kFirstPairType + static_cast<uint32_t>(i));
  return tables;
}

}  // namespace

const std::array<ResourceRecord, kGraphics1Slots> graphics1 = graphics1Table();
const std::array<ResourceRecord, kGraphics2Slots> graphics2 = empty_table<ResourceRecord, kGraphics2Slots>(kGraphics2);
const std::array<ResourceRecord, kRoomSlots> rooms = roomTable();
const std::array<ResourceRecord, kScriptSlots> scripts = empty_table<ResourceRecord, kScriptSlots>(kScript);
const std::array<ResourceRecord, kSoundSlots> sounds = empty_table<ResourceRecord, kSoundSlots>(kSound);
const std::array<ResourceRecord, kType5Slots> type5 = empty_table<ResourceRecord, kType5Slots>(kType5);
const std::array<std::array<ResourceRecord, 2>, kPairTypes> pairs = pairTables();
const ResourceRecord globdata = {{0x2CA11, 0x2CA11, 0x2C001, 0x2C628}, {775, 775, 775, 775}, kGlobdata};

namespace {

// Each list begins with the room of the file's number; files 1 to 39 then
// hold the first-kind graphics of that number, file 40 the first-kind
// graphics 0. The rest is the room's scripts, sounds and type-5 resources.
// Script 155 is in two files.
const ResourceRecord* const kFile1[] = {&rooms[1], &graphics1[1], &scripts[155], nullptr};
const ResourceRecord* const kFile8[] = {&rooms[8], &graphics1[8], &scripts[155], nullptr};
const ResourceRecord* const kFile40[] = {&rooms[40], &graphics1[0], &scripts[112], &type5[17], nullptr};
const ResourceRecord* const kFile54[] = {
    &rooms[54],   &graphics2[0], &graphics2[1], &pairs[0][0], &pairs[0][1], &pairs[1][0], &pairs[1][1],
    &pairs[2][0], &pairs[2][1],  &pairs[3][0],  &pairs[3][1], &pairs[4][0], &pairs[4][1], nullptr,
};

// Lists of which the leading entries are known (file 2 holds nothing else).
template <size_t Room>
const ResourceRecord* const listOfRoomAndGraphics[3] = {&rooms[Room], &graphics1[Room], nullptr};
template <size_t Room>
const ResourceRecord* const listOfRoom[2] = {&rooms[Room], nullptr};

// Only these slots are empty in every release; all others hold data.
constexpr size_t kEmptyRoom = 0;
constexpr size_t kEmptyScripts[] = {0, 6, 8, 50, 72, 134, 162, 176};

bool isEmptyRoom(size_t slot) { return slot == kEmptyRoom; }

bool isEmptyScript(size_t slot) {
  for (size_t empty : kEmptyScripts) {
    if (slot == empty) return true;
  }
  return false;
}

int unplaced(std::span<const ResourceRecord> table, SlotExempt emptyByDesign = nullptr) {
  return count_unplaced(table, lflFiles, emptyByDesign);
}

}  // namespace

const LflFile lflFiles[] = {
    {1, kFile1},
    {2, listOfRoomAndGraphics<2>},
    {3, listOfRoomAndGraphics<3>},
    {4, listOfRoomAndGraphics<4>},
    {5, listOfRoomAndGraphics<5>},
    {6, listOfRoomAndGraphics<6>},
    {7, listOfRoomAndGraphics<7>},
    {8, kFile8},
    {9, listOfRoomAndGraphics<9>},
    {10, listOfRoomAndGraphics<10>},
    {11, listOfRoomAndGraphics<11>},
    {12, listOfRoomAndGraphics<12>},
    {13, listOfRoomAndGraphics<13>},
    {14, listOfRoomAndGraphics<14>},
    {15, listOfRoomAndGraphics<15>},
    {16, listOfRoomAndGraphics<16>},
    {17, listOfRoomAndGraphics<17>},
    {18, listOfRoomAndGraphics<18>},
    {19, listOfRoomAndGraphics<19>},
    {20, listOfRoomAndGraphics<20>},
    {21, listOfRoomAndGraphics<21>},
    {22, listOfRoomAndGraphics<22>},
    {23, listOfRoomAndGraphics<23>},
    {24, listOfRoomAndGraphics<24>},
    {25, listOfRoomAndGraphics<25>},
    {26, listOfRoomAndGraphics<26>},
    {27, listOfRoomAndGraphics<27>},
    {28, listOfRoomAndGraphics<28>},
    {29, listOfRoomAndGraphics<29>},
    {30, listOfRoomAndGraphics<30>},
    {31, listOfRoomAndGraphics<31>},
    {32, listOfRoomAndGraphics<32>},
    {33, listOfRoomAndGraphics<33>},
    {34, listOfRoomAndGraphics<34>},
    {35, listOfRoomAndGraphics<35>},
    {36, listOfRoomAndGraphics<36>},
    {37, listOfRoomAndGraphics<37>},
    {38, listOfRoomAndGraphics<38>},
    {39, listOfRoomAndGraphics<39>},
    {40, kFile40},
    {41, listOfRoom<41>},
    {42, listOfRoom<42>},
    {43, listOfRoom<43>},
    {44, listOfRoom<44>},
    {45, listOfRoom<45>},
    {46, listOfRoom<46>},
    {47, listOfRoom<47>},
    {48, listOfRoom<48>},
    {49, listOfRoom<49>},
    {50, listOfRoom<50>},
    {51, listOfRoom<51>},
    {52, listOfRoom<52>},
    {53, listOfRoom<53>},
    {54, kFile54},
    {-1, nullptr},
};

const TypeTable<ResourceRecord> indexedTables[4] = {
    {kRoom, rooms}, {kScript, scripts}, {kSound, sounds}, {kType5, type5}};

int missingResources() {
  int missing = res_empty(globdata) ? 1 : 0;
  missing += unplaced(rooms, isEmptyRoom) + unplaced(scripts, isEmptyScript);
  missing += unplaced(graphics1) + unplaced(graphics2) + unplaced(sounds) + unplaced(type5);
  for (const auto& pair : pairs) missing += unplaced(pair);
  return missing;
}
