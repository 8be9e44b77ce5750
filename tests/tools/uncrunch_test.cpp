// uncrunch, run as a black box on crunched files made by hand and by the
// test cruncher.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "crunch.h"
#include "sandbox.h"
#include "tool_case.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

using Files = std::map<std::string, std::string>;

std::string words(std::initializer_list<uint32_t> values) {
  ByteWriter w;
  for (uint32_t v : values) w.u32be(v);
  return w;
}

// Runs uncrunch on one file "in" and checks both streams, the status and
// every file left behind (only their sizes are shown: they may be large).
void expectOutcome(const std::string& name, const std::string& packed, const std::string& out, int status,
                   const Files& files) {
  harness::expectRun("uncrunch",
                     {.name = name,
                      .prepare = harness::writes({{"in", packed}}),
                      .args = {"in"},
                      .out = out,
                      .err = "",
                      .status = status},
                     [&files](Sandbox& box, const RunResult&) {
                       const Files written = box.files();
                       EXPECT_TRUE(written == files)
                           << "got " << written.size() << " files; in.out has "
                           << (written.count("in.out") ? written.at("in.out").size() : 0) << " bytes";
                     });
}

void expectUnpacked(const std::string& name, const std::string& packed, const std::string& expected) {
  expectOutcome(name, packed, "", 0, {{"in", packed}, {"in.out", expected}});
}

// The decrunch error, and no output file.
void expectDecrunchError(const std::string& name, const std::string& packed) {
  expectOutcome(name, packed, "in: decrunch error\n", 1, {{"in", packed}});
}

std::string randomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST(Uncrunch, NoArgumentsDoNothing) {
  harness::expectRun("uncrunch", {.name = "no arguments", .out = "", .err = "", .status = 0, .files = Files{}});
}

// Files laid out bit by bit by hand: they pin the bit order within a word,
// the order of the words, the end marker and the token forms.
TEST(Uncrunch, UnpacksHandMadeFiles) {
  struct Case {
    const char* name;
    std::string packed;
    std::string expected;
  };
  const Case cases[] = {
      // 0 0 001, then 'b' and 'a' most significant bit first, all in the
      // first word (21 bits, end marker at bit 21).
      {"literal run in the first word", words({0x0030C8D0, 2}), "ab"},
      // 0 0 111 and eight bytes: 5 bits in the first word, then two full
      // words going backwards from the first.
      {"words taken backwards", words({0x8242C222, 0xA262E212, 0x0000003C, 8}), "ABCDEFGH"},
      // First word only the end marker; 0 0 000 'Z' in the next word, whose
      // upper bits are left over.
      {"refill after an empty first word", words({0xFFFFEB40, 1, 1}), "Z"},
      // 0 0 000 'x', then 1 0 1 and distance 1: a four-byte copy of the
      // byte above.
      {"copy of distance 1", words({0x0600A3C0, 5}), "xxxxx"},
      {"L = 0", words({0x12345678, 0}), ""},
      {"L = 0 with data before", "junk" + words({1, 0}), ""},
  };
  for (const Case& c : cases) expectUnpacked(c.name, c.packed, c.expected);
}

TEST(Uncrunch, UnpacksEveryTokenForm) {
  struct Case {
    const char* name;
    CrunchStream stream;
    std::string expected;
  };
  const std::string random264 = randomBytes(264, 1);
  std::string ab129;
  for (int i = 0; i < 129; ++i) ab129 += "ab";
  const Case cases[] = {
      {"short literal runs of 8 and 1", CrunchStream().literal("12345678").literal("0"), "012345678"},
      {"long literal runs of 264 and 9", CrunchStream().literal(random264).literal("abcdefghi"),
       "abcdefghi" + random264},
      {"copy whose source ends at L", CrunchStream().literal("cd").copy2(2), "cdcd"},
      {"overlapping 3- and 4-byte copies", CrunchStream().literal("xy").copy3(2).copy4(1), "yyyyyxyxy"},
      {"long copies of 256 and 1", CrunchStream().literal("ab").longCopy(256, 2).longCopy(1, 1), "a" + ab129},
  };
  for (const Case& c : cases) {
    expectUnpacked(c.name, c.stream.file(static_cast<uint32_t>(c.expected.size())), c.expected);
  }
}

TEST(Uncrunch, RoundTripsThroughTheCruncher) {
  std::string words;
  std::mt19937 gen(7);
  const char* vocabulary[] = {"the ", "door ", "is ", "locked", ". ", "You ", "open ", "chest ", "\n"};
  while (words.size() < 30000) words += vocabulary[gen() % 9];
  std::string period7;
  while (period7.size() < 3000) period7 += "abcdefg";
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"1 random byte", randomBytes(1, 2)},
      {"9 random bytes", randomBytes(9, 3)},
      {"265 random bytes", randomBytes(265, 4)},
      {"random data", randomBytes(20000, 5)},
      {"zeros", std::string(25601, '\0')},
      {"period of 7", period7},
      {"text", words},
  };
  for (const Case& c : cases) {
    expectUnpacked(c.name, crunch(c.data), c.data);
  }
}

// The farthest distance of each copy form, found by the cruncher in random
// data whose first `count` bytes repeat `distance` bytes further on.
TEST(Uncrunch, RoundTripsTheLargestDistances) {
  struct Case {
    CrunchToken::Kind kind;
    uint32_t count;
    uint32_t distance;
  };
  const Case cases[] = {
      {CrunchToken::Copy2, 2, 255},
      {CrunchToken::Copy3, 3, 511},
      {CrunchToken::Copy4, 4, 1023},
      {CrunchToken::LongCopy, 200, 4095},
  };
  for (const Case& c : cases) {
    std::string data = randomBytes(c.distance + 300, c.distance);
    for (uint32_t i = 0; i < c.count; ++i) data[i] = data[i + c.distance];
    std::vector<CrunchToken> tokens;
    const std::string packed = crunch(data, &tokens);
    ASSERT_FALSE(tokens.empty());
    const CrunchToken last = tokens.back();  // the token making the first bytes
    EXPECT_EQ(last.kind, c.kind);
    EXPECT_EQ(last.count, c.count);
    EXPECT_EQ(last.distance, c.distance);
    expectUnpacked("distance " + std::to_string(c.distance), packed, data);
  }
}

TEST(Uncrunch, RefusesCorruptStreams) {
  const std::string eight = randomBytes(8, 9);
  std::string cutShort = CrunchStream().literal(eight).file(8);
  cutShort.erase(0, 4);  // the last word of the stream
  struct Case {
    const char* name;
    std::string packed;
  };
  const Case cases[] = {
      {"8 bytes, end marker only", words({1, 1})},
      {"shorter than 8 bytes", std::string(7, '\0')},
      {"4 bytes", words({0})},
      {"words run out inside a token", cutShort},
      {"words run out between tokens", CrunchStream().literal("ab").file(3)},
      {"literal run longer than the space left", CrunchStream().literal("ab").file(1)},
      {"long literal run longer than the space left", CrunchStream().literal("abcdefghi").file(8)},
      {"copy longer than the space left", CrunchStream().literal("a").copy2(1).file(2)},
      {"long copy longer than the space left", CrunchStream().literal("a").longCopy(5, 1).file(5)},
      {"copy source beyond L", CrunchStream().literal("cd").copy2(3).file(4)},
      {"long copy source beyond L", CrunchStream().literal("cd").longCopy(2, 3).file(4)},
      {"copy distance 0", CrunchStream().literal("cd").copy2(0).file(4)},
      {"long copy distance 0", CrunchStream().literal("a").longCopy(3, 0).file(4)},
      // Far more than 12 bytes can unpack to: refused before any allocation.
      {"L of 4 GiB - 1 in 12 bytes", words({0, 0x0030C8D0, 0xFFFFFFFF})},
  };
  for (const Case& c : cases) expectDecrunchError(c.name, c.packed);
}

// Each path is handled in argument order; a failing one is reported in one
// line naming it, and the others are still unpacked.
TEST(Uncrunch, ReportsEachFailingPathAndGoesOn) {
  SKIP_WITHOUT_POSIX_HARNESS();  // /dev/full
  Sandbox box;
  const std::string good = CrunchStream().literal("good").file(4);
  const std::string bad = CrunchStream().literal("ab").file(1);
  box.write("a", good);
  box.write("empty", "");
  box.makeDir("dir");
  box.write("bad", bad);
  box.write("sub/b", good);
  box.write("taken", good);
  box.makeDir("taken.out");
  box.write("full", good);
  box.makeFullDevice("full.out");

  const RunResult r = box.run("uncrunch", {"a", "missing", "empty", "dir", "bad", "sub/b", "taken", "full"});
  EXPECT_EQ(r.out, "bad: decrunch error\n");
  EXPECT_EQ(r.err,
            "missing: cannot open: No such file or directory\n"
            "empty: empty file\n"
            "dir: cannot read: not a regular file\n"
            "taken.out: cannot create: Is a directory\n"
            "full.out: cannot write: No space left on device\n");
  EXPECT_EQ(r.status, 1);
  const Files files = {{"a", good},     {"a.out", "good"},     {"empty", ""},   {"bad", bad},
                       {"sub/b", good}, {"sub/b.out", "good"}, {"taken", good}, {"full", good}};
  EXPECT_EQ(box.files(), files);
}

// A file named on the command line after the file whose output would take
// its name (x, then x.out) is not replaced before its turn: it is unpacked
// itself, and x's output is not written.
TEST(Uncrunch, NeverReplacesAnInputStillToBeUnpacked) {
  Sandbox box;
  const std::string first = CrunchStream().literal("first").file(5);
  const std::string second = CrunchStream().literal("second").file(6);
  box.write("x", first);
  box.write("x.out", second);
  const RunResult r = box.run("uncrunch", {"x", "x.out"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "x.out: not written: an input still to be unpacked\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(box.files(), (Files{{"x", first}, {"x.out", second}, {"x.out.out", "second"}}));
  // Named in the other order, x.out is unpacked first, and x's output then
  // replaces it, as any earlier output.
  const RunResult later = box.run("uncrunch", {"x.out", "x"});
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(box.read("x.out"), "first");
}

}  // namespace
