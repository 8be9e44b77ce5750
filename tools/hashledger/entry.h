// Lines of the digest list: comments, blank lines, section lines and
// tab-separated entry lines.
#pragma once

#include <optional>
#include <string_view>

// The fields of one entry line, each a piece of the line or absent. A field
// that the line does not supply is absent, and so are all after it.
struct Entry {
  std::optional<std::string_view> label;     // free text
  std::optional<std::string_view> platform;  // looked up in platformMap
  std::optional<std::string_view> language;  // looked up in languageMap
  std::optional<std::string_view> md5;
  std::optional<std::string_view> target;
  std::optional<std::string_view> extra;
};

// True when every character is a space, tab, carriage return or line feed
// (an empty line included).
bool isBlankLine(std::string_view line);

// Splits the text after an entry line's leading tab at runs of tab, line
// feed and carriage return into at most six fields; an empty field between
// two tabs does not exist, and spaces belong to the fields. Text after the
// sixth field is ignored.
Entry parseEntry(std::string_view text);
