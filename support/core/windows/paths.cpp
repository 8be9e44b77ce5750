// Paths and the command lines shown to the user on Windows: '\' and '/'
// both separate names, a path may start with a drive or a share, and a
// command line is read by cmd.exe, then split by the program's C runtime.
#include <cstring>
#include <string>

#include "support/core/platform.h"

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveAt(const std::string& path, size_t at) {
  const char letter = at < path.size() ? path[at] : 0;
  return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && at + 1 < path.size() &&
         path[at + 1] == ':';
}

// The end of `names` names from `at` on, each after a separator but the first.
size_t afterNames(const std::string& path, size_t at, int names) {
  for (int n = 0; n < names && at < path.size(); ++n) {
    if (n > 0) ++at;  // the separator before the next name
    while (at < path.size() && !isSeparator(path[at])) ++at;
  }
  return at;
}

// What cmd.exe takes for itself outside double quotes.
bool cmdSpecial(char c) { return c != 0 && std::strchr("&|<>()^%", c) != nullptr; }

// A stretch of a word, without '%': as it is when it holds nothing that
// cmd.exe or the C runtime would take apart; else in double quotes by the
// rules of the C runtime (backslashes before a quote doubled, the quote
// escaped). cmd.exe sees each quote as opening or closing a quoted stretch
// of its own: where an escaped quote has closed one, its characters are
// escaped with '^' too. (No file name holds a quote; a stretch of an odd
// number of them would leave cmd.exe's quotes open.)
// Before the first '%' of a word and after its last (an Edge), a stretch
// without a space, a tab, a quote or ",;=" has cmd.exe's characters escaped
// with '^' instead, so that as few quotes as may stand around a '%'; one
// Between two is always quoted, so that no "%NAME%" stands in the line,
// whether cmd.exe takes the '^' away before or after it expands names.
enum class Stretch { Word, Edge, Between };
std::string stretch(const std::string& text, Stretch where) {
  bool special = false;
  bool quote = where == Stretch::Between || (text.empty() && where == Stretch::Word);
  for (const char c : text) {
    special = special || cmdSpecial(c);
    quote = quote || std::strchr(" \t\",;=", c) != nullptr;
  }
  if (!special && !quote) return text;
  std::string out;
  if (!quote && where == Stretch::Edge) {
    for (const char c : text) {
      if (cmdSpecial(c)) out += '^';
      out += c;
    }
    return out;
  }
  out = "\"";
  bool cmdQuoted = true;
  size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
      cmdQuoted = !cmdQuoted;
    } else {
      out.append(backslashes, '\\');
      if (!cmdQuoted && cmdSpecial(c)) out += '^';
    }
    out += c;
    backslashes = 0;
  }
  out.append(2 * backslashes, '\\');
  return out + '"';
}

}  // namespace

const char* pathSeparators() { return "\\/"; }

size_t pathPrefixLength(const std::string& path) {
  if (isDriveAt(path, 0)) return 2;
  if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return 0;
  // "\\?\" and "\\.\" lead to a drive, to "UNC\server\share", or to a
  // device space ("\\.\pipe"); "\\" alone to "server\share".
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && isSeparator(path[3])) {
    if (isDriveAt(path, 4)) return 6;
    if (path.size() >= 8 && path.compare(4, 3, "UNC") == 0 && isSeparator(path[7])) return afterNames(path, 8, 2);
    return afterNames(path, 4, 1);
  }
  return afterNames(path, 2, 2);
}

// cmd.exe expands "%NAME%" even between quotes: each '%' stands outside
// them, escaped, between stretches quoted on their own.
std::string shellWord(const std::string& word) {
  std::string out;
  size_t start = 0;
  for (size_t percent; (percent = word.find('%', start)) != std::string::npos; start = percent + 1) {
    out += stretch(word.substr(start, percent - start), start == 0 ? Stretch::Edge : Stretch::Between) + "^%";
  }
  return out + stretch(word.substr(start), start == 0 ? Stretch::Word : Stretch::Edge);
}

// "/d" changes the drive too; the folder is always quoted, as cmd.exe's cd
// takes it whole.
std::string shellInFolder(const std::string& folder) {
  const std::string word = shellWord(folder);
  return "cd /d " + (word == folder ? "\"" + word + "\"" : word) + " && ";
}

}  // namespace platform
