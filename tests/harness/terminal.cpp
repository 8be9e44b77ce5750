// Runs of a tool on a terminal, and the status line that it keeps there.
#include "terminal.h"

namespace harness {

// Parts the bytes a terminal got and holds them against a run of the same tool into a file.
// partTerminalBytes walks the bytes once, carrying whether a status line is in view; at each place
// it tries a probe, then a status line, and otherwise takes one plain byte. showsStatusLine
// reports the first difference it finds.
const std::string kTerminalProbe = "\x1b]9;probe\x07";

namespace {

const std::string kClearToEnd = "\x1b[K";

// A status line at `at` (a "\r"): its text, or false when none starts there.
bool statusLineAt(const std::string& bytes, size_t at, std::string& text, size_t& end) {
  // With "\rab" and the clear sequence at 0, clear is 3, the text is "ab" and end is 6.
  const size_t clear = bytes.find(kClearToEnd, at + 1);
  if (clear == std::string::npos) return false;
  text = bytes.substr(at + 1, clear - at - 1);
  // A control character in between means that the clear belongs to something later, so this "\r"
  // is ordinary output.
  if (text.find_first_of("\r\n\x1b") != std::string::npos) return false;
  end = clear + kClearToEnd.size();
  return true;
}

}  // namespace

TerminalBytes partTerminalBytes(const std::string& bytes) {
  TerminalBytes parts;
  bool shown = false;
  for (size_t at = 0; at < bytes.size();) {
    std::string text;
    size_t end = 0;
    if (bytes.compare(at, kTerminalProbe.size(), kTerminalProbe) == 0) {
      ++parts.probes;
      // A probe leaves shown as it is, so one met while a status line is in view is no fault.
      if (shown) ++parts.probesShown;
      at += kTerminalProbe.size();
      continue;
    }
    if (bytes[at] == '\r' && statusLineAt(bytes, at, text, end)) {
      if (!text.empty()) parts.statusLines.push_back(text);
      // A new text drawn over a shown one is neither a clear nor a fault.
      if (shown && text.empty()) ++parts.clears;
      shown = !text.empty();
      at = end;
      continue;
    }
    // Only the first fault is kept, quoting the output before the offending byte; the walk goes on
    // so that rest is complete.
    if (shown && parts.fault.empty()) {
      parts.fault = "output while a status line was shown, after \"" + parts.rest + "\"";
    }
    parts.rest += bytes[at++];
  }
  if (shown && parts.fault.empty()) parts.fault = "the status line was not cleared at the end";
  return parts;
}

testing::AssertionResult showsStatusLine(const std::string& tool, const std::vector<std::string>& args,
                                         const std::function<void(Sandbox&)>& setUp, const std::string& firstLine) {
  Sandbox file;
  setUp(file);
  // A terminal gets both streams in one sequence, so the file must too for the comparison with
  // rest.
  file.mergeStreams();
  const RunResult logged = file.run(tool, args);
  Sandbox terminal;
  setUp(terminal);
  terminal.onTerminal();
  const RunResult shown = terminal.run(tool, args);
  const TerminalBytes parts = partTerminalBytes(shown.out);
  if (parts.statusLines.empty()) {
    return testing::AssertionFailure() << "no status line on the terminal: " << testing::PrintToString(shown.out);
  }
  if (parts.statusLines.front() != firstLine) {
    return testing::AssertionFailure() << "the first status line is \"" << parts.statusLines.front() << "\", not \""
                                       << firstLine << "\"";
  }
  if (!parts.fault.empty()) return testing::AssertionFailure() << parts.fault;
  if (parts.rest != logged.out) {
    return testing::AssertionFailure() << "the terminal showed " << testing::PrintToString(parts.rest)
                                       << " besides the status lines, the file got "
                                       << testing::PrintToString(logged.out);
  }
  if (shown.status != logged.status) {
    return testing::AssertionFailure() << "status " << shown.status << " on the terminal, " << logged.status
                                       << " with a file";
  }
  return testing::AssertionSuccess();
}

}  // namespace harness
