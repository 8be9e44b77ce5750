// The platform and language names of the digest list and the engine's
// enumerators they stand for.
#pragma once

#include <string_view>

// A map is an ordered list of pairs ended by a pair whose key is null and
// whose value is the default. Keys are compared exactly, case included; the
// first matching pair wins.
struct StringPair {
  const char* key;
  const char* value;
};

extern const StringPair platformMap[];
extern const StringPair languageMap[];

// The value of the first pair whose key equals `str`; otherwise a warning
// naming `str` and the default, and the default.
const char* mapStr(std::string_view str, const StringPair* map);
