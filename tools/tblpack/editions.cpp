// The built-in version and patch tables.
#include "editions.h"

#include <cstdio>
#include <cstring>

#include "endings.h"

namespace {

// Searched in order, first match wins. PE100 comes in two data file sizes,
// each with its own directory.
const Edition kEditions[] = {
    {"PEM10", 1, 0, 8, 22677657},         {"CEM10", 0, 0, 22606, 190787021},
    {"PFM10", 1, 0, 183699, 22157304},    {"CFM10", 0, 0, 206213, 186689095},
    {"PGM10", 1, 0, 367306, 22240013},    {"CGM10", 0, 0, 389799, 217648975},
    {"PIM10", 1, 0, 550577, 22461366},    {"CIM10", 0, 0, 573154, 190795582},
    {"CSM10", 0, 0, 734268, 190730602},   {"CHM10", 0, 0, 895361, 190705558},
    {"PE100", 1, 1, 1056454, 3724538},    {"PE100", 1, 1, 1059711, 3732177},
    {"PEint", 1, 1, 1062968, 1915913},
};

// An entry is patched when the second character of the edition's identifier
// is the one given here (a character, not a number).
struct PatchRow {
  const char* entryName;
  char language;
};

const PatchRow kPatches[] = {
    {"CHIEF1.DOG", 'F'},
    {"CHIEF2.DOG", 'F'},
    {"BUD1.DOG", 'I'},
};

}  // namespace

const Edition* editionOfSize(uint64_t dataFileSize) {
  for (const Edition& edition : kEditions) {
    if (edition.dataFileSize == dataFileSize) return &edition;
  }
  return nullptr;
}

const Edition& findVersion(uint64_t dataFileSize) {
  if (const Edition* edition = editionOfSize(dataFileSize)) return *edition;
  endRun(kUnknownEdition);
}

bool isPatchEntry(const Edition& edition, const char* entryName) {
  for (const PatchRow& row : kPatches) {
    if (row.language == edition.identifier[1] && std::strcmp(row.entryName, entryName) == 0) return true;
  }
  return false;
}
