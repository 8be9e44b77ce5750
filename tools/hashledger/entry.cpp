// Lines of the digest list: blank lines and entry fields.
#include "entry.h"

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

Entry parseEntry(std::string_view text) {
  static constexpr std::string_view kSeparators = "\t\r\n";
  Entry entry;
  std::optional<std::string_view>* const fields[] = {&entry.label, &entry.platform, &entry.language,
                                                     &entry.md5,   &entry.target,   &entry.extra};
  size_t position = 0;
  for (std::optional<std::string_view>* field : fields) {
    const size_t start = text.find_first_not_of(kSeparators, position);
    if (start == std::string_view::npos) {
      break;
    }
    const size_t end = text.find_first_of(kSeparators, start);
    *field = text.substr(start, end - start);  // to the end of the text when no separator follows
    position = end;
  }
  return entry;
}
