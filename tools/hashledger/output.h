// The generated texts: the sorted C++ table of digests and the PHP markup.
// Input text is escaped wherever it lands in a string literal or in markup,
// so that no line of the list can change the meaning of the code.
#pragma once

#include <string>
#include <string_view>

#include "entry.h"

// The headers; `date` is the asctime-style date text with its line feed.
std::string cppHeader(const std::string& date);
std::string phpHeader(const std::string& date);
extern const char* const kCppFooter;

// One line of the C++ table: digest, target, language and platform. Looks
// up the platform and then the language, so their warnings come in that
// order. The entry must have a digest; a missing target is written as "".
std::string cppLine(const Entry& entry);

// The table row of a section, and one addEntry call; missing fields of the
// first five are written as "".
std::string phpSection(std::string_view section);
std::string phpEntry(const Entry& entry);
