// The extractors on a disk that fills while they write a file: the file
// that stood under its name stays byte for byte, nothing half-made is left,
// and the run reports it. (discrip and romrip have theirs beside their
// images' builders.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crunch.h"
#include "faults.h"
#include "mac_data.h"
#include "pak.h"
#include "sandbox.h"
#include "tool_case.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

// Members of 100 and 5000 bytes: a limit of 4999 bytes stops the second.
const std::string kSmall(100, 's');
const std::string kLarge(5000, 'L');

TEST(Extractors, AFullDiskKeepsTheFileThatStoodThere) {
  struct Case {
    std::string tool;
    std::vector<std::string> args;
    std::function<void(const Sandbox&)> prepare;
    std::string output;  // the file that cannot be written whole
    faults::Files written;  // what the run writes besides
    std::string err;
  };
  const Case cases[] = {
      {"bundlepeek", {"a.pak", "-x"},
       [](const Sandbox& b) { b.write("a.pak", pakArchive({{"small", kSmall}, {"large", kLarge}}, PakEnding::Size)); },
       "large", {{"small", kSmall}}, "ERROR: couldn't write file 'large': File too large!\n"},
      {"macunfold", {"data"},
       [](const Sandbox& b) { b.write("data", macDataFile({{"SMALL", kSmall}, {"LARGE", kLarge}})); }, "large",
       {{"small", kSmall}}, "ERROR: Could not write 'large'.!\nlarge: File too large\n"},
      {"uncrunch", {"a.pak"}, [](const Sandbox& b) { b.write("a.pak", crunch(kLarge)); }, "a.pak.out", {},
       "a.pak.out: cannot write: File too large\n"},
  };
  for (const Case& c : cases) {
    faults::Files expected;
    const auto prepare = [&](Sandbox& box) {
      c.prepare(box);
      expected = box.files();
      box.write(c.output, faults::kEarlier);
      expected[c.output] = faults::kEarlier;
      expected.insert(c.written.begin(), c.written.end());
      box.limitFileSize(kLarge.size() - 1);
    };
    harness::expectRun(
        c.tool, {.name = c.tool, .prepare = prepare, .args = c.args, .err = c.err, .status = 1},
        [&expected](Sandbox& box, const RunResult&) { EXPECT_EQ(faults::differences(expected, box.files()), ""); });
  }
}

}  // namespace
