// hashledger: turns the digest list on standard input into a sorted C++
// table of digest entries or into PHP markup, on standard output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "entry.h"
#include "output.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"

namespace {

enum class Mode { Cpp, Php };

void printUsageText(const char* name) {
  std::printf("\nUsage: %s <params>\n", name);
  std::printf("\nParams:\n");
  std::printf(" --c++   output C++ code for inclusion in Corvane (default)\n");
  std::printf(" --php   output PHP code for the web site\n");
  printOptionLines(stdout, nullptr, " ", 8, {kHelpOption, kVersionOption});
}

// The mode must always be given, whatever the usage text says.
Mode chooseMode(int argc, char** argv) {
  const auto is = [](const char* arg, const char* word) { return std::strcmp(arg, word) == 0; };
  if (argc == 2 && is(argv[1], "--c++")) return Mode::Cpp;
  if (argc == 2 && is(argv[1], "--php")) return Mode::Php;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && !is(argv[i], "--c++") && !is(argv[i], "--php") && !isHelpOrVersion(argv[i])) {
      reportUnknownOption(argv[i]);
      break;
    }
  }
  endWithUsage(printUsageText, argc > 0 ? argv[0] : "hashledger");
}

// The current time as UTC in the layout of asctime: 24 characters and a
// line feed.
std::string generationDate() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  if (!utc) {
    fatalError("Cannot convert the current time");
  }
  return std::asctime(utc);
}

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// One line with its line feed, of any length; false at the end of input. A
// line ended by CR LF (a list saved on Windows) reads as one ended by LF.
bool readLine(FILE* input, std::string& line) {
  line.clear();
  for (int c; (c = std::getc(input)) != EOF;) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.erase(line.size() - 2, 1);
  return !line.empty();
}

// Reads the whole list. PHP markup is written as the lines come; C++ table
// lines are collected in `table`.
void readList(Mode mode, std::vector<std::string>& table) {
  std::string line;
  std::string section;
  bool haveSection = false;
  unsigned long lineNumber = 0;
  while (readLine(stdin, line)) {
    ++lineNumber;
    if (line[0] == '#' || isBlankLine(line)) {
      continue;
    }
    if (line[0] != '\t') {
      section = line.substr(0, line.find('\n'));
      haveSection = true;
      if (mode == Mode::Php) put(phpSection(section));
      continue;
    }
    if (!haveSection) {
      fatalError("Entry on line %lu comes before any section line", lineNumber);
    }
    const Entry entry = parseEntry(std::string_view(line).substr(1));
    if (mode == Mode::Php) {
      put(phpEntry(entry));
    } else if (entry.md5) {
      table.push_back(cppLine(entry));
    }
  }
  if (std::ferror(stdin)) {
    fatalError("Failed reading from input file, error %d", 32);
  }
}

// Sorted by the whole line, byte by byte, which orders it by digest first.
void writeCppTable(const std::string& date, std::vector<std::string>& table) {
  put(cppHeader(date));
  std::sort(table.begin(), table.end());
  for (const std::string& line : table) put(line);
  put(kCppFooter);
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "hashledger", printUsageText);
  const Mode mode = chooseMode(argc, argv);
  const std::string date = generationDate();
  if (mode == Mode::Php) put(phpHeader(date));
  try {
    std::vector<std::string> table;
    readList(mode, table);
    if (mode == Mode::Cpp) writeCppTable(date, table);
  } catch (const std::bad_alloc&) {
    fatalError("Out of memory for the input lines");
  }
  // A generated file that did not reach its destination whole is a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    fatalError("Failed writing to standard output");
  }
  exitProgram(0);
}
