// The status line of a Progress, drawn on a pseudo-terminal that stands in
// for standard error: its text once items are done, one line at a time, the
// unfinished line of the tool's that it leaves alone, and the terminal's
// width.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/core/progress.h"
#include "terminal.h"

namespace {

// Descriptor 2 is a terminal while the object lives.
class TerminalAsStandardError {
 public:
  explicit TerminalAsStandardError(unsigned short columns = 0) {
    termios raw{};
    cfmakeraw(&raw);
    winsize size{};
    size.ws_col = columns;
    if (openpty(&terminal_, &side_, nullptr, &raw, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(terminal_, F_SETFL, O_NONBLOCK);
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(side_, 2);
  }
  ~TerminalAsStandardError() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(side_);
    close(terminal_);
  }
  // What has been written to the terminal since the last call.
  std::string written() {
    std::fflush(stderr);
    std::string bytes;
    char piece[4096];
    for (ssize_t n; (n = read(terminal_, piece, sizeof piece)) > 0;) bytes.append(piece, static_cast<size_t>(n));
    return bytes;
  }

 private:
  int terminal_ = -1;
  int side_ = -1;
  int saved_ = -1;
};

// Until the next item is drawn: at most ten lines a second.
void waitForARedraw(const Progress& progress) { std::this_thread::sleep_until(progress.nextRedraw()); }

TEST(Progress, CountsItemsOfAGrowingTotalAndTheTimeLeft) {
  TerminalAsStandardError terminal;
  {
    Progress progress("sounds", 2);
    progress.expect(3);
    waitForARedraw(progress);
    progress.advance();
  }
  const harness::TerminalBytes parts = harness::partTerminalBytes(terminal.written());
  EXPECT_EQ(parts.fault, "");
  EXPECT_EQ(parts.rest, "");
  ASSERT_EQ(parts.statusLines.size(), 2u);
  EXPECT_EQ(parts.statusLines[0], "0/2 sounds (0%), 0:00 elapsed");
  const std::string second = parts.statusLines[1];
  EXPECT_EQ(second.rfind("1/5 sounds (20%), 0:0", 0), 0u) << second;
  EXPECT_NE(second.find(" elapsed, 0:0"), std::string::npos) << second;
  EXPECT_EQ(second.substr(second.size() - 5), " left") << second;
}

TEST(Progress, OneLineAtATime) {
  TerminalAsStandardError terminal;
  {
    Progress shown("files", 1);
    Progress other("frames", 7);
    waitForARedraw(other);
    other.advance();
  }
  const harness::TerminalBytes parts = harness::partTerminalBytes(terminal.written());
  EXPECT_EQ(parts.fault, "");
  EXPECT_EQ(parts.statusLines, std::vector<std::string>{"0/1 files (0%), 0:00 elapsed"});
}

// A line that the tool has begun is not drawn over; once it ends, the status
// line comes back under it.
TEST(Progress, LeavesAnUnfinishedLineAlone) {
  TerminalAsStandardError terminal;
  {
    Progress progress("sounds", 2);
    std::fputs("sample 0: ", stderr);
    waitForARedraw(progress);
    progress.advance();
    std::fputs("done\n", stderr);
    waitForARedraw(progress);
    progress.advance();
  }
  const std::string bytes = terminal.written();
  const harness::TerminalBytes parts = harness::partTerminalBytes(bytes);
  EXPECT_EQ(parts.fault, "");
  EXPECT_EQ(parts.rest, "sample 0: done\n");
  // The first, the one drawn again under the line once it is finished, and the last.
  ASSERT_EQ(parts.statusLines.size(), 3u) << testing::PrintToString(bytes);
  EXPECT_NE(bytes.find("\r\x1b[Ksample 0: done\n\r1/2 sounds (50%)"), std::string::npos)
      << testing::PrintToString(bytes);
}

// A full row would wrap, and "\r" would then return to the row below it.
TEST(Progress, CutToTheWidthOfTheTerminal) {
  TerminalAsStandardError terminal(20);
  { Progress progress("sounds", 12345); }
  EXPECT_EQ(harness::partTerminalBytes(terminal.written()).statusLines,
            std::vector<std::string>{"0/12345 sounds (0%)"});
}

}  // namespace
