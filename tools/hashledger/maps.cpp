// The platform and language names of the digest list and the engine's
// enumerators they stand for.
#include "maps.h"

#include "support/core/diagnostics.h"

// Translates the list's short names into enumerator names, returned as text for generated code.
// mapStr walks either table from the top and stops at the null key, so that pair must stay last. A
// name listed with the default value, such as "3DO", gives the same result as an unknown one but
// without the warning.
const StringPair platformMap[] = {
    {"3DO", "kPlatformUnknown"},
    {"Amiga", "kPlatformAmiga"},
    {"Atari", "kPlatformAtariST"},
    {"DOS", "kPlatformPC"},
    {"FM-TOWNS", "kPlatformFMTowns"},
    {"Mac", "kPlatformMacintosh"},
    {"SEGA", "kPlatformUnknown"},
    {"Windows", "kPlatformWindows"},
    {"All?", "kPlatformUnknown"},
    {"All", "kPlatformUnknown"},
    {nullptr, "kPlatformUnknown"},
};

const StringPair languageMap[] = {
    {"en", "EN_USA"},
    {"de", "DE_DEU"},
    {"fr", "FR_FRA"},
    {"it", "IT_ITA"},
    {"pt", "PT_BRA"},
    {"es", "ES_ESP"},
    {"jp", "JA_JPN"},
    {"zh", "ZH_TWN"},
    {"ko", "KO_KOR"},
    {"se", "SE_SWE"},
    {"hb", "HB_ISR"},
    {"ru", "RU_RUS"},
    {"cz", "CZ_CZE"},
    {"nl", "NL_NLD"},
    {"All", "UNK_LANG"},
    {"All?", "UNK_LANG"},
    {nullptr, "UNK_LANG"},
};

const char* mapStr(std::string_view str, const StringPair* map) {
  for (; map->key; ++map) {
    if (str == map->key) {
      return map->value;
    }
  }
  // Here `map` stands on the null-key pair, so its value is the default. The precision is needed
  // because a string_view need not end in NUL.
  printWarning("mapStr: unknown string '%.*s', defaulting to '%s'", static_cast<int>(str.size()), str.data(),
               map->value);
  return map->value;
}
