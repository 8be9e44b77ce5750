// What the refusal of a run without room says.
#include "space_refusal.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "small_filesystem.h"
#include "support/core/platform.h"

namespace harness {

// Writes the refusal text, reads the need back out of it, and checks a whole refused run with the
// two. expectRefusedWithoutRoom takes the need from the actual message, rebuilds the full text
// around it, then bounds the number by the free space and by what a run with room leaves.
uint64_t freeBytes(const std::string& dir) {
  uint64_t bytes = 0;
  return platform::freeSpace(dir, bytes) ? bytes : 0;
}

std::string spaceRefusal(const Sandbox& box, uint64_t need) {
  const std::string resolved = platform::resolvedPath(box.dir());
  const std::string dir = resolved.empty() ? box.dir() : resolved;
  return "ERROR: " + dir + " has " + std::to_string(freeBytes(box.dir())) + " bytes free; this run needs at least " +
         std::to_string(need) + "!\n";
}

uint64_t refusedNeed(const std::string& err) {
  const std::string words = " bytes free; this run needs at least ";
  const size_t at = err.find(words);
  // strtoull stops at the "!", so "at least 4096!" gives 4096.
  return at == std::string::npos ? 0 : std::strtoull(err.c_str() + at + words.size(), nullptr, 10);
}

uint64_t bytesWritten(const Sandbox& box) {
  uint64_t bytes = 0;
  for (const auto& [name, content] : box.files()) bytes += content.size();
  return bytes;
}

void expectRefusedWithoutRoom(const std::string& tool, const std::string& name, const std::string& image,
                              uint64_t disk, const std::string& out) {
  const std::string input = "../control/" + name;
  Sandbox roomy;
  roomy.write(input, image);
  roomy.run(tool, {input});
  Sandbox box;
  // Mounted before the run, and declared after box so that it is unmounted before the sandbox is
  // destroyed.
  const SmallFileSystem small(box.dir(), disk);
  if (!small.unavailable().empty()) GTEST_SKIP() << small.unavailable();
  box.write(input, image);
  const RunResult r = box.run(tool, {input});
  // An error text of another form gives 0, which EXPECT_GT below rejects even when no space is
  // free.
  const uint64_t need = refusedNeed(r.err);
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, spaceRefusal(box, need));
  EXPECT_GT(need, freeBytes(box.dir()));
  EXPECT_LE(need, bytesWritten(roomy));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(box.files().empty());
}

}  // namespace harness
