// Runs of a tool on a terminal, and the status line that it keeps there.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sandbox.h"

namespace harness {

// What the fake encoders write to the terminal when they start and before
// they end (Sandbox::probeTerminal): a sequence that terminals ignore.
extern const std::string kTerminalProbe;

// What a terminal got, parted into the status lines drawn ("\r", the text,
// clear to the end of the line) and everything else.
struct TerminalBytes {
  std::vector<std::string> statusLines;  // the texts, in the order drawn
  std::string rest;                      // the other bytes, in order, without the probes
  size_t clears = 0;                     // times a shown status line was cleared
  // The probes met, and those met while a status line was shown: the share
  // of the moments the encoders start and end at which it was in view.
  size_t probes = 0;
  size_t probesShown = 0;
  // Where the bytes broke the rule that a shown status line is cleared
  // ("\r", clear to the end of the line) before any other byte and by the
  // end; empty when none did.
  std::string fault;
};

TerminalBytes partTerminalBytes(const std::string& bytes);

// Runs `tool` twice, each time in a fresh sandbox that `setUp` fills: with
// both streams sent to one file, and on a terminal. Succeeds when the
// terminal showed at least one status line, the first one `firstLine`, each
// cleared in time, and besides them exactly what the file got, with the same
// exit status.
testing::AssertionResult showsStatusLine(const std::string& tool, const std::vector<std::string>& args,
                                         const std::function<void(Sandbox&)>& setUp, const std::string& firstLine);

}  // namespace harness
