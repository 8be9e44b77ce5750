// The built-in tables of the Loom USA CD track image.
//
// The rows below are the positions and lists known so far; every other slot
// is an empty record, and a list of which only the leading room is known
// holds only that room. missingResources() counts what is still to be filled
// in, so a completed table needs no change anywhere else.
#include "tables.h"

#include <algorithm>

namespace {

constexpr std::array<ResourceRecord, kRoomSlots> roomTable() {
  auto table = empty_table<ResourceRecord, kRoomSlots>(kRoom);
  table[1] = {{0x15000}, {0x3DC8}, kRoom};
  table[2] = {{0x37800}, {0x7C1D}, kRoom};
  table[5] = {{0x5B800}, {0x827F}, kRoom};
  return table;
}

// Costume 130 is known, but not yet the room file that lists it.
constexpr std::array<ResourceRecord, kCostumeSlots> costumeTable() {
  auto table = empty_table<ResourceRecord, kCostumeSlots>(kCostume);
  table[130] = {{0x223000}, {0xBA55}, kCostume};
  return table;
}

}  // namespace

const std::array<ResourceRecord, kRoomSlots> rooms = roomTable();
const std::array<ResourceRecord, kScriptSlots> scripts = empty_table<ResourceRecord, kScriptSlots>(kScript);
const std::array<ResourceRecord, kCostumeSlots> costumes = costumeTable();
const std::array<ResourceRecord, kSoundSlots> sounds = empty_table<ResourceRecord, kSoundSlots>(kSound);
const ResourceRecord globdata = {{0x12000}, {0x0FA7}, kGlobdata};
const ResourceRecord charset = {{0x659D}, {0x0484}, kCharset};

namespace {

// Each list begins with the room of the file's number, then that room's
// scripts, sounds and costumes.
const ResourceRecord* const kFile1[] = {
    &rooms[1],    &scripts[1],  &scripts[2],  &scripts[3],  &scripts[5],  &scripts[6],  &scripts[7],    &scripts[8],
    &scripts[9],  &scripts[10], &scripts[11], &scripts[12], &scripts[13], &scripts[14], &scripts[15],   &scripts[16],
    &scripts[17], &scripts[18], &scripts[19], &scripts[20], &scripts[21], &scripts[22], &scripts[23],   &scripts[24],
    &scripts[25], &scripts[26], &scripts[27], &scripts[28], &scripts[29], &scripts[30], &scripts[31],   &scripts[32],
    &scripts[33], &scripts[34], &scripts[35], &scripts[36], &scripts[37], &scripts[38], &scripts[39],   &scripts[40],
    &scripts[41], &scripts[42], &scripts[43], &sounds[1],   &sounds[2],   &sounds[3],   &sounds[4],     &sounds[5],
    &sounds[6],   &sounds[7],   &sounds[8],   &costumes[1], &costumes[2], &costumes[3], &costumes[164], nullptr,
};

const ResourceRecord* const kFile3[] = {&rooms[3], &costumes[10], &costumes[9], &costumes[11], nullptr};

// A list of which the room is known (file 29 holds nothing else).
template <size_t Room>
const ResourceRecord* const listOfRoom[2] = {&rooms[Room], nullptr};

// The image has scripts in 115 slots and costumes in 160; costume 136 is in
// no room file.
constexpr int kScriptsWithData = 115;
constexpr int kCostumesWithData = 160;
constexpr size_t kUnfiledCostume = 136;

bool isUnfiledCostume(size_t slot) { return slot == kUnfiledCostume; }

}  // namespace

const LflFile lflFiles[] = {
    {1, kFile1},          {2, listOfRoom<2>},   {3, kFile3},          {4, listOfRoom<4>},   {5, listOfRoom<5>},
    {6, listOfRoom<6>},   {7, listOfRoom<7>},   {8, listOfRoom<8>},   {9, listOfRoom<9>},   {10, listOfRoom<10>},
    {11, listOfRoom<11>}, {12, listOfRoom<12>}, {13, listOfRoom<13>}, {14, listOfRoom<14>}, {15, listOfRoom<15>},
    {16, listOfRoom<16>}, {17, listOfRoom<17>}, {18, listOfRoom<18>}, {19, listOfRoom<19>}, {20, listOfRoom<20>},
    {22, listOfRoom<22>}, {23, listOfRoom<23>}, {24, listOfRoom<24>}, {25, listOfRoom<25>}, {26, listOfRoom<26>},
    {27, listOfRoom<27>}, {28, listOfRoom<28>}, {29, listOfRoom<29>}, {30, listOfRoom<30>}, {31, listOfRoom<31>},
    {32, listOfRoom<32>}, {33, listOfRoom<33>}, {34, listOfRoom<34>}, {35, listOfRoom<35>}, {36, listOfRoom<36>},
    {37, listOfRoom<37>}, {38, listOfRoom<38>}, {39, listOfRoom<39>}, {40, listOfRoom<40>}, {41, listOfRoom<41>},
    {42, listOfRoom<42>}, {43, listOfRoom<43>}, {44, listOfRoom<44>}, {45, listOfRoom<45>}, {46, listOfRoom<46>},
    {47, listOfRoom<47>}, {49, listOfRoom<49>}, {50, listOfRoom<50>}, {51, listOfRoom<51>}, {52, listOfRoom<52>},
    {53, listOfRoom<53>}, {54, listOfRoom<54>}, {55, listOfRoom<55>}, {56, listOfRoom<56>}, {57, listOfRoom<57>},
    {58, listOfRoom<58>}, {59, listOfRoom<59>}, {60, listOfRoom<60>}, {61, listOfRoom<61>}, {62, listOfRoom<62>},
    {63, listOfRoom<63>}, {64, listOfRoom<64>}, {65, listOfRoom<65>}, {66, listOfRoom<66>}, {67, listOfRoom<67>},
    {68, listOfRoom<68>}, {69, listOfRoom<69>}, {70, listOfRoom<70>}, {79, listOfRoom<79>}, {81, listOfRoom<81>},
    {86, listOfRoom<86>}, {87, listOfRoom<87>}, {-1, nullptr},
};

const TypeTable<ResourceRecord> indexedTables[4] = {
    {kRoom, rooms}, {kScript, scripts}, {kCostume, costumes}, {kSound, sounds}};

int missingResources() {
  int missing = 0;
  for (const LflFile* file = lflFiles; file->number != -1; ++file) {
    if (res_empty(rooms[static_cast<size_t>(file->number)])) ++missing;
  }
  missing += std::max(0, kScriptsWithData - count_with_data<ResourceRecord>(scripts));
  missing += std::max(0, kCostumesWithData - count_with_data<ResourceRecord>(costumes));
  missing += count_unlisted<ResourceRecord>(rooms, lflFiles) + count_unlisted<ResourceRecord>(scripts, lflFiles) +
             count_unlisted<ResourceRecord>(costumes, lflFiles, isUnfiledCostume);
  return missing;
}
