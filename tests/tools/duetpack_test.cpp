// duetpack, run as a black box with the fake encoders in a small game directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "faults.h"
#include "job_runs.h"
#include "speech_cluster.h"
#include "sandbox.h"
#include "terminal.h"
#include "tool_case.h"
#include "usage_tails.h"

using harness::RunResult;
using harness::Sandbox;

namespace {

const std::string kUsage =
    "\nUsage: duetpack <params>\n"
    "\nParams:\n"
    " --mp3          encode to MP3 format (default)\n"
    " --vorbis       encode to Vorbis format\n"
    " --speech-only  only encode speech clusters\n"
    " --music-only   only encode music files\n"
    "                (default: encode both)\n"
    "(The above parameters have to be specified first)\n"
    "\nMP3 mode params:\n"
    " -b <rate>      <rate> is the target bitrate(ABR)/minimal bitrate(VBR)\n"
    "                (default:24)\n"
    " -B <rate>      <rate> is the maximum VBR/ABR bitrate (default:64)\n"
    " --vbr          LAME uses the VBR mode (default)\n"
    " --abr          LAME uses the ABR mode\n"
    " -V <value>     specifies the value (0 - 9) of VBR quality (0=best) (default:4)\n"
    " -q <value>     specifies the MPEG algorithm quality (0-9; 0=best) (default:2)\n"
    " --silent       the output of LAME is hidden (default:disabled)\n"
    "\nVorbis mode params:\n"
    " -b <rate>      <rate> is the nominal bitrate (default:unset)\n"
    " -m <rate>      <rate> is the minimum bitrate (default:unset)\n"
    " -M <rate>      <rate> is the maximum bitrate (default:unset)\n"
    " -q <value>     specifies the value (0 - 10) of VBR quality (10=best)\n"
    "                (default:3)\n"
    " --silent       the output of oggenc is hidden (default:disabled)\n"
    "\n --help         this help message\n"
    "\nIf a parameter is not given the default value is used\n"
    "If using VBR mode for MP3 -b and -B must be multiples of 8; the maximum is 160!\n"
    "\nPlease run this tool from your BS1 main directory.\n"
    "(The one with the subdirectories \"MUSIC\" and \"SPEECH\")\n" + usageTail("duetpack");

// Ends with a blank line while kMusicMissing does not. When both kinds are missing, the tool
// prints this text, then the music text, then kUseHelp, and that blank line is what parts the
// first two.
const std::string kSpeechMissing =
    "Unable to find speech files.\n"
    "Please copy the SPEECH.CLU files from Broken Sword CD1 and CD2\n"
    "into the \"SPEECH\" subdirectory and rename them to\n"
    "SPEECH1.CLU and SPEECH2.CLU\n\n"
    "If your OS is case-sensitive, make sure the filenames\n"
    "and directorynames are all upper-case.\n\n";
const std::string kMusicMissing =
    "Unable to find music files.\n"
    "Please copy the music files from Broken Sword CD1 and CD2\n"
    "into the \"MUSIC\" subdirectory.\n"
    "If your OS is case-sensitive, make sure the filenames\n"
    "and directorynames are all upper-case.\n";
const std::string kUseHelp = "\nUse --help for more information\n";

// Standard error of a run whose missing files standard output reports: the
// line that says why for each, in the same order.
std::string missingFileReasons(const std::string& out) {
  std::string reasons;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& start : {std::string("unable to open file \""), std::string("Unable to open \"")}) {
      if (line.compare(0, start.size(), start) != 0) continue;
      const std::string name = line.substr(start.size(), line.find('"', start.size()) - start.size());
      reasons += (name.find('/') == std::string::npos ? "SPEECH/" : "") + name + ": No such file or directory\n";
    }
  }
  return reasons;
}

const char* const kCluster1 = "SPEECH/SPEECH1.CLU";
const char* const kCluster2 = "SPEECH/SPEECH2.CLU";

const std::vector<std::string> kLameRaw = {"lame", "-t", "-m", "m", "-r", "--bitwidth", "16", "--little-endian",
                                           "-s", "11025", "--vbr-new", "-b", "24", "-q", "2", "-V", "4", "-B", "64",
                                           "-", "tempfile.mp3"};
const std::vector<std::string> kOggencRaw = {"oggenc", "--raw", "--raw-chan=1", "--raw-bits=16", "--raw-rate=11025",
                                             "--raw-endianness=0", "--quality=3", "--output=tempfile.ogg",
                                             "tempfile.raw"};

std::vector<std::string> lameWave(const std::string& name) {
  return {"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "-q", "2", "-V", "4", "-B", "64", "-",
          "MUSIC/" + name + ".MP3"};
}

std::string fakeLine(const std::string& encoder, const std::string& input, const std::string& output) {
  return "fake " + encoder + ": " + input + " -> " + output + "\n";
}
const std::string kLameSpeechLine = fakeLine("lame", "-", "tempfile.mp3");

using speech::cluster;
using speech::kRooms;
using speech::packed;

// The expected output: H, the room table, 0, the index of absolute positions,
// then the encoded samples; an empty string is an absent sample.
std::string convertedCluster(uint32_t headerSize, const std::vector<uint32_t>& rooms,
                             const std::vector<std::string>& encoded) {
  // The header size is passed in and not worked out from the other arguments, because the tool
  // copies the input's value even when the index it writes is one word shorter (see HeaderShapes).
  ByteWriter w;
  w.u32le(headerSize);
  for (const uint32_t word : rooms) w.u32le(word);
  w.u32le(0);
  // The first byte after the index: 4 for the header size, 4 for the closing 0, 4 per room word
  // and 8 per sample. With the two words of kRooms and four samples that is 8 + 8 + 32 = 48.
  uint32_t position = static_cast<uint32_t>(8 + 4 * rooms.size() + 8 * encoded.size());
  for (const std::string& e : encoded) {
    // An absent sample gets two zeros and does not move the position, so the next sample present
    // starts where the last one ended. Positions count from the start of the file, unlike the
    // input's offsets, which count from the end of its header.
    w.u32le(e.empty() ? 0 : position).u32le(static_cast<uint32_t>(e.size()));
    position += static_cast<uint32_t>(e.size());
  }
  for (const std::string& e : encoded) w.raw(e);
  return w;
}

// Raw 16-bit little-endian PCM.
std::string pcm(const std::vector<uint16_t>& samples) {
  ByteWriter w;
  for (const uint16_t s : samples) w.u16le(s);
  return w;
}

// A complete WAV file with one mono 16-bit sample at 22050 Hz. The RIFF size of 38 counts what
// follows it: 4 for "WAVE", 24 for the format chunk and 10 for the data chunk. Tests pass
// different sample values to tell the tracks apart.
std::string wave(uint16_t sample) {
  ByteWriter w;
  w.tag("RIFF").u32le(38).tag("WAVE").tag("fmt ").u32le(16).u16le(1).u16le(1);
  w.u32le(22050).u32le(44100).u16le(2).u16le(16).tag("data").u32le(2).u16le(sample);
  return w;
}

// Keeps the order in which the encoders were called and drops the recorded input, for tests that
// compare only the command lines.
std::vector<std::vector<std::string>> callArgs(const Sandbox& box) {
  std::vector<std::vector<std::string>> args;
  for (const auto& call : box.encoderCalls()) args.push_back(call.args);
  return args;
}

// The line ends are dropped, and a newline at the end of the text gives no empty last line, so the
// result's size is the number of lines printed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(Duetpack, UsageText) {
  // A word that is no option is named before the usage text.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help", "--silent"}, ""},  // "--help" alone answers with status 0
      {{"-b", "64", "--vorbis"}, "unknown option: --vorbis\n"},  // "-b" ends the mode words
      {{"--flac"}, "unknown option: --flac\n"},
      {{"--vorbis", "-V", "1"}, "unknown option: -V\n"},
      {{"--vorbis", "--abr"}, "unknown option: --abr\n"},
      {{"--mp3", "-m", "5"}, "unknown option: -m\n"},
      {{"--mp3", "-b"}, ""},  // the value of "-b" is the appended input
      {{"extra"}, ""},
      {{"--speech-only", "--silent", "x"}, ""},
  };
  for (const auto& [args, err] : cases) {
    harness::expectRun("duetpack", {.args = args, .out = kUsage, .err = err, .status = 2, .files = harness::Files{}});
  }
}

TEST(Duetpack, ModeWordsAndOptions) {
  const std::vector<std::string> oggQuality5 = {"oggenc", "--raw", "--raw-chan=1", "--raw-bits=16",
                                                "--raw-rate=11025", "--raw-endianness=0", "--quality=5",
                                                "--output=tempfile.ogg", "tempfile.raw"};
  const std::vector<std::string> oggMusic = {"oggenc", "--quality=3", "--output=MUSIC/1M2.OGG", "MUSIC/1M2.WAV"};
  const std::vector<std::string> lameAbr = {"lame", "-t", "-m", "m", "-r", "--bitwidth", "16", "--little-endian",
                                            "-s", "11025", "--abr", "32", "--silent", "-q", "2", "-V", "4", "-B", "64",
                                            "-", "tempfile.mp3"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {{}, {kLameRaw, lameWave("1M2")}, {"MUSIC/1M2.MP3", "SPEECH/SPEECH1.CL3"}},
      {{"--vorbis", "--mp3"}, {kLameRaw, lameWave("1M2")}, {"MUSIC/1M2.MP3", "SPEECH/SPEECH1.CL3"}},
      {{"--mp3", "--vorbis", "-q", "5"},
       {oggQuality5, {"oggenc", "--quality=5", "--output=MUSIC/1M2.OGG", "MUSIC/1M2.WAV"}},
       {"MUSIC/1M2.OGG", "SPEECH/SPEECH1.CLV"}},
      {{"--speech-only", "--abr", "-b", "32", "--silent"}, {lameAbr}, {"SPEECH/SPEECH1.CL3"}},
      {{"--music-only", "--vorbis"}, {oggMusic}, {"MUSIC/1M2.OGG"}},
      {{"--speech-only", "--music-only"}, {}, {}},
      {{"--music-only", "--mp3", "--speech-only", "--vorbis", "-q", "5"}, {}, {}},
  };
  const harness::Prepare game =
      harness::writes({{kCluster1, cluster({packed(2, {1, 7})})}, {"MUSIC/1M2.WAV", wave(9)}});
  for (const Case& c : cases) {
    std::vector<std::string> expectedFiles = c.written;
    expectedFiles.insert(expectedFiles.end(), {"MUSIC/1M2.WAV", kCluster1});
    std::sort(expectedFiles.begin(), expectedFiles.end());
    harness::expectRun("duetpack",
                       {.name = c.args.empty() ? "no arguments" : c.args[0] + " ...",
                        .prepare = game,
                        .args = c.args,
                        .status = 0,
                        .fileNames = expectedFiles},
                       [&c](Sandbox& box, const RunResult&) { EXPECT_EQ(callArgs(box), c.calls); });
  }
}

// With just one of the two words, missing files end the run with status 2 (see
// ChecksForGameFiles). With both, neither kind is wanted, so the run succeeds without even the two
// directories.
TEST(Duetpack, NothingToConvertNeedsNoGameFiles) {
  Sandbox box;
  const RunResult r = box.run("duetpack", {"--music-only", "--speech-only"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(box.files().empty());
}

TEST(Duetpack, ChecksForGameFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> present;
    std::vector<std::string> args;
    std::string out;  // for a failed check; empty: the check passes
  };
  const Case cases[] = {
      {"nothing there", {}, {}, kSpeechMissing + kMusicMissing + kUseHelp},
      {"speech only wanted", {}, {"--speech-only"}, kSpeechMissing + kUseHelp},
      {"music missing", {kCluster2}, {}, kMusicMissing + kUseHelp},
      {"speech missing", {"MUSIC/1M2.WAV"}, {"--vorbis"}, kSpeechMissing + kUseHelp},
      {"track 21 is not looked for", {"MUSIC/1M23.WAV", "MUSIC/1M30.WAV"}, {"--music-only"}, kMusicMissing + kUseHelp},
      // Found all the same where names differ by more than case alone.
      {"lower-case names", {"speech/speech1.clu", "MUSIC/1m2.wav"}, {}, kSpeechMissing + kMusicMissing + kUseHelp},
      {"track 20 is enough", {"MUSIC/1M22.WAV"}, {"--music-only"}, ""},
      {"either cluster is enough", {kCluster2, "MUSIC/1M2.WAV"}, {}, ""},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "lower-case names" && !harness::caseSensitiveNames()) continue;
    const auto prepare = [&c](Sandbox& box) {
      box.makeDir("SPEECH");
      box.makeDir("MUSIC");
      for (const std::string& file : c.present) {
        box.write(file, file.find("SPEECH") == 0 ? cluster({}) : wave(1));
      }
    };
    if (c.out.empty()) {
      harness::expectRun("duetpack", {.name = c.name, .prepare = prepare, .args = c.args, .status = 0},
                         [](Sandbox&, const RunResult& r) { EXPECT_EQ(r.err, missingFileReasons(r.out)); });
    } else {
      harness::expectRun("duetpack",
                         {.name = c.name, .prepare = prepare, .args = c.args, .out = c.out, .err = "", .status = 2},
                         [&c](Sandbox& box, const RunResult&) {
                           EXPECT_EQ(box.fileNames().size(), c.present.size());
                           EXPECT_TRUE(box.encoderCalls().empty());
                         });
    }
  }
}

TEST(Duetpack, ConvertsClusterAndRebuildsItsIndex) {
  Sandbox box;
  // The first sample has offset 0 and a size: it is converted, not skipped.
  const std::string first = packed(6, {-2, 0x1234, 1, 0x8001});
  const std::string third = packed(4, {2, 5, 6});
  const std::string input = cluster({first, "", third, ""});
  box.write(kCluster1, input);
  const RunResult r = box.run("duetpack", {"--speech-only"});
  EXPECT_EQ(r.err, "SPEECH/SPEECH2.CLU: No such file or directory\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Converting CD 1...\n"
            "converting 4 samples\n"
            "sample     0: " + kLameSpeechLine +
            "sample     1: skipped\n"
            "sample     2: " + kLameSpeechLine +
            "sample     3: skipped\n"
            "Unable to open \"SPEECH2.CLU\".\n"
            "Please copy the \"SPEECH.CLU\" from CD 2\nand rename it to \"SPEECH2.CLU\".\n");

  const std::string raw0 = pcm({0x1234, 0x1234, 0x8001});
  const std::string raw2 = pcm({5, 6});
  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, kLameRaw);
  EXPECT_EQ(calls[0].input, raw0);
  EXPECT_EQ(calls[1].args, kLameRaw);
  EXPECT_EQ(calls[1].input, raw2);

  const std::string expected = convertedCluster(
      48, kRooms, {harness::fakeEncoded("lame", raw0), "", harness::fakeEncoded("lame", raw2), ""});
  // The temporary raw and encoder output files are gone.
  EXPECT_EQ(box.files(), (std::map<std::string, std::string>{{kCluster1, input}, {"SPEECH/SPEECH1.CL3", expected}}));
}

TEST(Duetpack, HeaderShapes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> rooms;
    uint32_t padWords;
  };
  // With H / 4 - R odd the index is followed by a spare word that the output
  // does not keep: its samples start 4 bytes before H, and H is copied.
  const Case cases[] = {
      {"no rooms", {}, 0},
      {"five rooms", {20, 1, 2, 3, 4}, 0},
      {"odd word count", kRooms, 1},
  };
  for (const Case& c : cases) {
    const std::string input = cluster({packed(2, {1, 3}), ""}, c.rooms, c.padWords);
    const uint32_t headerSize = static_cast<uint32_t>(8 + 4 * c.rooms.size() + 16 + 4 * c.padWords);
    harness::expectRun("duetpack",
                       {.name = c.name,
                        .prepare = harness::writes({{kCluster2, input}}),
                        .args = {"--speech-only", "--vorbis"},
                        .status = 0},
                       [&](Sandbox& box, const RunResult&) {
                         EXPECT_EQ(box.read("SPEECH/SPEECH2.CLV"),
                                   convertedCluster(headerSize, c.rooms,
                                                    {harness::fakeEncoded("oggenc", pcm({3})), ""}));
                       });
  }
}

TEST(Duetpack, WhichCdsAreConverted) {
  const std::string input = cluster({packed(2, {1, 7})});
  const std::string encoded = convertedCluster(24, kRooms, {harness::fakeEncoded("oggenc", pcm({7}))});
  const std::string oggLine = fakeLine("oggenc", "tempfile.raw", "tempfile.ogg");
  const std::string converted = "Converting CD 2...\nconverting 1 samples\nsample     0: " + oggLine;
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> prepare;
    std::string out;
    std::map<std::string, std::string> files;
    int status;  // a missing cluster is skipped; an output that cannot be created fails the run
  };
  const Case cases[] = {
      {"CD 1 missing",
       [&](Sandbox& b) { b.write(kCluster2, input); },
       "Unable to open \"SPEECH1.CLU\".\nPlease copy the \"SPEECH.CLU\" from CD 1\nand rename it to \"SPEECH1.CLU\".\n" +
           converted,
       {{kCluster2, input}, {"SPEECH/SPEECH2.CLV", encoded}},
       0},
      {"CD 1 output cannot be created",
       [&](Sandbox& b) {
         b.write(kCluster1, input);
         b.write(kCluster2, input);
         b.makeDir("SPEECH/SPEECH1.CLV");
       },
       "Unable to create file \"SPEECH/SPEECH1.CLV\".\n"
       "Please make sure you've got write permission in this directory.\n" +
           converted,
       {{kCluster1, input}, {kCluster2, input}, {"SPEECH/SPEECH2.CLV", encoded}},
       1},
  };
  for (const Case& c : cases) {
    harness::expectRun("duetpack",
                       {.name = c.name,
                        .prepare = c.prepare,
                        .args = {"--vorbis", "--speech-only"},
                        .out = c.out,
                        .status = c.status,
                        .files = c.files},
                       [](Sandbox& box, const RunResult&) {
                         ASSERT_EQ(box.encoderCalls().size(), 1u);
                         EXPECT_EQ(box.encoderCalls()[0].args, kOggencRaw);
                       });
  }
}

TEST(Duetpack, RunCodeDecoding) {
  struct Case {
    const char* name;
    std::string sample;
    std::vector<uint16_t> expected;
  };
  std::vector<uint16_t> longest(32768, 0x0101);
  longest.push_back(2);
  const Case cases[] = {
      {"literal run", packed(6, {3, 10, -20, 30}), {10, 0xFFEC, 30}},
      {"repeat, then literal", packed(8, {-3, 7, 1, 9}), {7, 7, 7, 9}},
      {"empty runs", packed(4, {0, 0, 2, 5, 6, 0}), {5, 6}},
      {"longest repeat", packed(2 * 32769, {-32768, 0x0101, 1, 2}), longest},
      {"code longer than the length", packed(4, {3, 1, 2, 3}), {1, 2}},
      {"repeat cut at the length", packed(4, {-5, 3}), {3, 3}},
      {"code shorter than the length", packed(10, {1, 5}), {5, 0, 0, 0, 0}},
      {"odd length", packed(5, {3, 1, 2, 3}), {1, 2}},
      {"literal run past the code", packed(8, {4, 1, 2}), {1, 2, 0, 0}},
      {"repeat without its sample word", packed(4, {1, 9, -2}), {9, 0}},
      {"odd last byte is no word", packed(4, {1, 9, 1}, 36, "\x05"), {9, 0}},
      {"tag at 0", packed(2, {1, 4}, 0), {4}},
      {"tag at 99", packed(2, {1, 4}, 99), {4}},
      {"first tag wins", packed(2, {1, 4}, 36, ByteWriter().tag("data").u32le(2).u16le(1).u16le(8).str()), {4}},
  };
  for (const Case& c : cases) {
    harness::expectRun("duetpack",
                       {.name = c.name,
                        .prepare = harness::writes({{kCluster1, cluster({c.sample})}}),
                        .args = {"--speech-only"},
                        .status = 0},
                       [&c](Sandbox& box, const RunResult&) {
                         const auto calls = box.encoderCalls();
                         ASSERT_EQ(calls.size(), 1u);
                         EXPECT_EQ(calls[0].input, pcm(c.expected));
                       });
  }
}

// A cluster refused before any sound is encoded: nothing but the input is left.
harness::ToolCase refusedCluster(const std::string& name, const std::string& input, const std::string& out,
                                 const std::string& err) {
  return {.name = name,
          .prepare = harness::writes({{kCluster1, input}}),
          .args = {"--speech-only"},
          .out = out,
          .err = err,
          .status = 1,
          .files = harness::Files{{kCluster1, input}}};
}

void noEncoderCall(Sandbox& box, const RunResult&) { EXPECT_TRUE(box.encoderCalls().empty()); }

TEST(Duetpack, RefusesBrokenHeaders) {
  struct Case {
    const char* name;
    std::string input;
    std::string err;
  };
  // Headers are written word by word here because these cases need broken combinations of header
  // size, room table size and closing word.
  const auto words = [](const std::vector<uint32_t>& ws) {
    ByteWriter w;
    for (const uint32_t v : ws) w.u32le(v);
    return w.str();
  };
  // The message states the condition that should have held, with the value found, so "header size
  // 42 is a multiple of 4" reports a failure. The 42 case is padded to 42 bytes to break just that
  // rule. With a table size of 0xFFFFFFFC, adding the 4-byte end word in 32 bits would give 0 and
  // seem to fit.
  const Case cases[] = {
      {"empty file", "", "the cluster of 0 bytes holds its 4-byte header size"},
      {"header size not a multiple of 4", words({42, 8, 1, 0}) + std::string(26, '\0'),
       "header size 42 is a multiple of 4"},
      {"header of one word", words({4, 0}), "header size 4 is at least 8"},
      {"header of no words", words({0, 0}), "header size 0 is at least 8"},
      {"header larger than the file", words({400, 8, 1, 0}), "the header of 400 bytes lies inside the cluster of 16 bytes"},
      {"room table size not a multiple of 4", words({16, 6, 1, 0}), "room table size 6 is a multiple of 4"},
      {"room table without its end word", words({16, 12, 1, 2}),
       "the room table of 3 words and the word after it fit the header of 16 bytes"},
      {"room table far too large", words({16, 0xFFFFFFFC, 1, 2}),
       "the room table of 1073741823 words and the word after it fit the header of 16 bytes"},
      {"no 0 after the room table", words({24, 8, 1, 5, 0, 0}), "the word after the room table (5) is 0"},
  };
  // No output is left of a cluster that failed.
  for (const Case& c : cases) {
    // The "Converting" line is printed before the header is checked, but the "converting ...
    // samples" line is not reached.
    harness::expectRun("duetpack", refusedCluster(c.name, c.input, "Converting CD 1...\n",
                                                  "ERROR: failed check: " + c.err + "!\n"),
                       noEncoderCall);
  }
}

TEST(Duetpack, RefusesBrokenSamples) {
  struct Case {
    const char* name;
    std::string input;
    std::string err;
  };
  // 36 bytes before the tag, 4 for the tag, 4 for the length and two code words: 48 bytes. After a
  // header of 24 bytes the cluster is 72 bytes long.
  const std::string good = packed(2, {1, 7});
  std::string beyondEnd = cluster({good});
  // The index starts at 16, after the header size, two room words and the 0: the offset at 16, the
  // size at 20. A size of 49 from position 24 ends at 73, one byte past the cluster.
  beyondEnd.replace(20, 4, le32(static_cast<uint32_t>(good.size() + 1)));  // the size of sample 0
  std::string wrapsAround = cluster({good});
  // 0xFFFFFFF0 + 24 is 4294967304. Cut to 32 bits it would be 8, and 48 bytes from there end at
  // 56, inside the cluster, so the sum has to be made in a wider type.
  wrapsAround.replace(16, 4, le32(0xFFFFFFF0));  // H + offset passes 2^32
  // The tag is looked for at positions 0 to 99, so 100 is the first one not found. A length below
  // 2 bytes holds no sample. Two code words can give at most 32768 samples, which is 65536 bytes,
  // and 65538 is refused before anything is unpacked, while smaller gaps are filled with zeros
  // (see RunCodeDecoding).
  const Case cases[] = {
      {"sample past the end", beyondEnd,
       "ERROR: failed check: the speech sample of 49 bytes at 24 lies inside the cluster of 72 bytes!\n"},
      {"offset past 32 bits", wrapsAround,
       "ERROR: failed check: the speech sample of 48 bytes at 4294967304 lies inside the cluster of 72 bytes!\n"},
      {"tag at 100", cluster({packed(2, {1, 4}, 100)}),
       "ERROR: Sound::uncompressSpeech(): DATA tag not found in wave header!\n"},
      {"no tag at all", cluster({std::string(120, 'x')}),
       "ERROR: Sound::uncompressSpeech(): DATA tag not found in wave header!\n"},
      {"tag without its length", cluster({std::string("RIFFdata\x02\x00", 10)}),
       "ERROR: failed check: the data tag at 4 is followed by its 4-byte length inside the sample of 10 bytes!\n"},
      {"length of 1 byte", cluster({packed(1, {1, 7})}), "ERROR: unable to handle speech sample 0!\n"},
      {"length of 0", cluster({packed(0, {})}), "ERROR: unable to handle speech sample 0!\n"},
      // One sample more than the densest code of two words gives; 4 GiB of
      // silence from a sample of 50 bytes.
      {"length past the code", cluster({packed(2 * 32768 + 2, {-32768, 7})}),
       "ERROR: failed check: the unpacked length 65538 is more than the 2 words of the run code can produce!\n"},
      {"length of 4 GiB", cluster({packed(0xFFFFFFFE, {1, 5})}),
       "ERROR: failed check: the unpacked length 4294967294 is more than the 2 words of the run code can produce!\n"},
  };
  for (const Case& c : cases) {
    // Standard output ends inside the line of sample 0: its number is printed before the sample is
    // checked, and the error goes to the other stream.
    harness::expectRun("duetpack",
                       refusedCluster(c.name, c.input, "Converting CD 1...\nconverting 1 samples\nsample     0: ", c.err),
                       noEncoderCall);
  }
}

TEST(Duetpack, StopsOnShortWrites) {
  SKIP_WITHOUT_POSIX_HARNESS();  // /dev/full and file size limits
  // 1000 bytes of raw PCM fit a file size limit of 2 blocks (1024 bytes) but
  // not one of 1; its encoded form after the 24-byte header fits neither.
  const std::string input = cluster({packed(1000, {-500, 7})});
  struct Case {
    const char* name;
    const char* fullFile;  // made a link to /dev/full, or none
    int sizeLimit;         // in blocks of 512 bytes, or none
    std::string err;
    size_t encoderCalls;
  };
  const Case cases[] = {
      {"output header", "SPEECH/SPEECH1.CL3", 0,
       "writing the header to SPEECH/SPEECH1.CL3 fell short!\nSPEECH/SPEECH1.CL3: No space left on device", 0},
      {"raw sample", nullptr, 1, "writing speech sample 0 to tempfile.raw fell short!\ntempfile.raw: File too large", 0},
      {"encoded sample", nullptr, 2,
       "writing encoded sample 0 to SPEECH/SPEECH1.CL3 fell short!\nSPEECH/SPEECH1.CL3: File too large", 1},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write(kCluster1, input);
    if (c.fullFile) box.makeFullDevice(c.fullFile);
    if (c.sizeLimit) box.write("SPEECH/SPEECH1.CL3", "an earlier cluster");
    const std::string limited = "ulimit -f " + std::to_string(c.sizeLimit) + "; exec \"$0\" --speech-only";
    const RunResult r = c.sizeLimit
                            ? box.runProgramAt("/bin/sh", {"-c", limited, harness::toolPath("duetpack")}, "", true)
                            : box.run("duetpack", {"--speech-only"});
    EXPECT_EQ(r.err, "ERROR: " + c.err + "\n") << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(box.encoderCalls().size(), c.encoderCalls) << c.name;
    if (c.sizeLimit) {
      // An earlier cluster stays as it was, and nothing of the new one nor
      // any temporary file is left.
      EXPECT_EQ(box.read("SPEECH/SPEECH1.CL3"), "an earlier cluster") << c.name;
      EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"SPEECH/SPEECH1.CL3", kCluster1})) << c.name;
    }
  }
}

TEST(Duetpack, EncoderFailures) {
  struct Case {
    const char* name;
    const char* variable;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::vector<std::string> files;
  };
  const std::string speechStart = "Converting CD 1...\nconverting 1 samples\nsample     0: ";
  const Case cases[] = {
      {"speech encoder fails", "FAKE_ENCODER_FAIL", {"--speech-only"},
       speechStart + "Got error from encoder. (check your parameters)\n"
                     "Encoder Commandline: lame -t -m m -r --bitwidth 16 --little-endian -s 11025 --vbr-new -b 24 -q 2 -V 4 "
                     "-B 64 - tempfile.mp3 \n",
       "fake lame: failing as asked\nlame ended with status 1\n", 255, {"MUSIC/1M2.WAV", kCluster1}},
      {"speech encoder writes nothing", "FAKE_ENCODER_NO_OUTPUT", {"--speech-only"},
       speechStart + kLameSpeechLine, "ERROR: cannot open the encoder output tempfile.mp3!\n", 1,
       {"MUSIC/1M2.WAV", kCluster1}},
      {"music encoder fails", "FAKE_ENCODER_FAIL", {"--music-only", "--vorbis"},
       "encoding file (  1/269) 1M2 -> 1M2.OGG\n"
       "Got error from encoder. (check your parameters)\n"
       "Encoder Commandline: oggenc --quality=3 --output=MUSIC/1M2.OGG MUSIC/1M2.WAV \n",
       "fake oggenc: failing as asked\noggenc ended with status 1\n", 255, {"MUSIC/1M2.WAV", kCluster1}},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      box.write(kCluster1, cluster({packed(2, {1, 7})}));
      box.write("MUSIC/1M2.WAV", wave(1));
      box.setEnv(c.variable, "1");
    };
    harness::expectRun("duetpack", {.name = c.name,
                                    .prepare = prepare,
                                    .args = c.args,
                                    .out = c.out,
                                    .err = c.err,
                                    .status = c.status,
                                    .fileNames = c.files});
  }
}

// The encoder writes a music track under its final name: a track that
// stood there before stays byte for byte when its encoder breaks off or is
// killed, with one encoder or several, and goes when the new one is done.
TEST(Duetpack, AnEarlierMusicTrackStaysUntilTheNewOneIsDone) {
  struct Case {
    const char* variable;  // of the fake encoder, set to 1
    std::vector<std::string> args;
    int status;
    std::string track;  // what MUSIC/1M2.MP3 holds at the end
  };
  const Case cases[] = {
      {"FAKE_ENCODER_PARTIAL", {"--music-only"}, 255, "an earlier track"},
      {"FAKE_ENCODER_KILL_AT", {"--music-only"}, 255, "an earlier track"},
      {"FAKE_ENCODER_PARTIAL", {"--music-only", "--jobs", "3"}, 255, "an earlier track"},
      {"FAKE_ENCODER_SLEEP_MAX_MS", {"--music-only", "--jobs", "3"}, 0, harness::fakeEncoded("lame", wave(1))},
      {"FAKE_ENCODER_SLEEP_MAX_MS", {"--music-only"}, 0, harness::fakeEncoded("lame", wave(1))},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](Sandbox& box) {
      box.write("MUSIC/1M2.WAV", wave(1));
      box.write("MUSIC/1M2.MP3", "an earlier track");
      box.setEnv(c.variable, "1");
    };
    harness::expectRun("duetpack", {.name = std::string(c.variable) + " " + testing::PrintToString(c.args),
                                    .prepare = prepare,
                                    .args = c.args,
                                    .status = c.status,
                                    .files = harness::Files{{"MUSIC/1M2.MP3", c.track}, {"MUSIC/1M2.WAV", wave(1)}}});
  }
}

TEST(Duetpack, MusicPass) {
  Sandbox box;
  // 1M28 stands three times in the table, 11M9 is allowed to be missing but
  // is there, RM3D is the last track.
  const std::vector<std::string> present = {"1M2", "1M28", "11M9", "RM3D"};
  for (size_t k = 0; k < present.size(); ++k) box.write("MUSIC/" + present[k] + ".WAV", wave(static_cast<uint16_t>(k)));
  const RunResult r = box.run("duetpack", {"--music-only"});
  EXPECT_EQ(r.err, missingFileReasons(r.out));
  EXPECT_EQ(r.status, 0);

  // Each encoding line is followed by the encoder's own line.
  std::vector<std::string> encoded;
  std::vector<std::string> missing;
  const std::vector<std::string> out = lines(r.out);
  for (size_t k = 0; k < out.size(); ++k) {
    if (out[k].rfind("encoding file ", 0) == 0 && k + 1 < out.size()) {
      encoded.push_back(out[k] + "\n" + out[k + 1] + "\n");
      ++k;
    } else {
      missing.push_back(out[k]);
    }
  }
  const auto encoding = [](const char* number, const std::string& name) {
    return std::string("encoding file (") + number + "/269) " + name + " -> " + name + ".MP3\n" +
           fakeLine("lame", "-", "MUSIC/" + name + ".MP3");
  };
  EXPECT_EQ(encoded, (std::vector<std::string>{encoding("  1", "1M2"), encoding(" 26", "1M28"),
                                               encoding(" 66", "1M28"), encoding(" 77", "1M28"),
                                               encoding("240", "11M9"), encoding("269", "RM3D")}));
  // Every other track is reported, except the five other flagged ones.
  EXPECT_EQ(missing.size(), 269u - 6u - 5u);
  EXPECT_EQ(missing.front(), "unable to open file \"MUSIC/1M3.WAV\"");
  EXPECT_EQ(missing.back(), "unable to open file \"MUSIC/RM3C.WAV\"");
  for (const char* flagged : {"3M9", "5M2", "5M22", "6M12", "8M37"}) {
    EXPECT_EQ(r.out.find(std::string("\"MUSIC/") + flagged + ".WAV\""), std::string::npos) << flagged;
  }
  EXPECT_NE(r.out.find("unable to open file \"MUSIC/2M6.WAV\"\n"), std::string::npos);

  const auto calls = box.encoderCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].args, lameWave("1M2"));
  EXPECT_EQ(calls[3].args, lameWave("1M28"));
  EXPECT_EQ(calls[3].input, wave(1));
  std::map<std::string, std::string> files;
  for (size_t k = 0; k < present.size(); ++k) {
    files["MUSIC/" + present[k] + ".WAV"] = wave(static_cast<uint16_t>(k));
    files["MUSIC/" + present[k] + ".MP3"] = harness::fakeEncoded("lame", wave(static_cast<uint16_t>(k)));
  }
  EXPECT_EQ(box.files(), files);
}

TEST(Duetpack, SpeechBeforeMusic) {
  Sandbox box;
  box.write(kCluster2, cluster({packed(2, {1, 7})}));
  box.write("MUSIC/1M2.WAV", wave(3));
  const RunResult r = box.run("duetpack", {});
  EXPECT_EQ(r.status, 0);
  const std::string speech = "Converting CD 2...\nconverting 1 samples\nsample     0: " + kLameSpeechLine;
  const std::string music = "encoding file (  1/269) 1M2 -> 1M2.MP3\n" +
                            fakeLine("lame", "-", "MUSIC/1M2.MP3") +
                            "unable to open file \"MUSIC/1M3.WAV\"\n";
  const size_t speechAt = r.out.find(speech);
  ASSERT_NE(speechAt, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(music, speechAt + speech.size()), std::string::npos) << r.out;
  EXPECT_EQ(box.fileNames(), (std::vector<std::string>{"MUSIC/1M2.MP3", "MUSIC/1M2.WAV", "SPEECH/SPEECH2.CL3",
                                                        kCluster2}));
}

// Two clusters, every fifth sample absent, and music tracks of which 1M28
// and 2M6 stand three times in the table (each encoded again to one file).
// With `broken`, the sample of that number in cluster 1 has no "data" tag;
// the `marked` one holds "ZZ" for an encoder that fails on it.
void writeManySoundGame(Sandbox& box, int broken = -1, int marked = -1) {
  for (int cd = 1; cd <= 2; ++cd) {
    std::vector<std::string> samples;
    // Cluster 1 has 24 samples and cluster 2 has 12. Samples 4, 9, 14 and so on are absent, and
    // that test comes first, so `broken` or `marked` has an effect only on a number that is not
    // one of these, such as 13.
    for (int j = 0; j < 24 / cd; ++j) {
      if (j % 5 == 4) {
        samples.push_back("");
      } else if (cd == 1 && j == broken) {
        samples.push_back(std::string(40, 'x'));
      } else if (cd == 1 && j == marked) {
        // Both bytes of 0x5A5A are "Z", so the raw file is eight of them in either byte order.
        samples.push_back(packed(8, {-4, 0x5A5A}));
      } else {
        // The lengths go round 2, 4, 6 and 8 bytes, and the repeat of four is cut to fit. The
        // value is 100 to 123 in cluster 1 and 200 to 211 in cluster 2, so samples swapped between
        // encoders or clusters change the result.
        samples.push_back(packed(static_cast<uint32_t>(2 + 2 * (j % 4)), {-4, cd * 100 + j}));
      }
    }
    box.write(cd == 1 ? kCluster1 : kCluster2, cluster(samples));
  }
  uint16_t value = 1;
  for (const char* track : {"1M2", "1M3", "1M28", "2M6", "3M9", "SPM2", "RM3D"}) {
    box.write(std::string("MUSIC/") + track + ".WAV", wave(value++));
  }
}

// Several encoders finish in any order, but console text, files and index must come out as if one
// had done the work.
TEST(Duetpack, JobsGiveTheSequentialResult) {
  const auto prepare = [](Sandbox& b) { writeManySoundGame(b); };
  struct Case {
    std::vector<std::string> sequential;
    std::vector<std::string> parallel;
  };
  const Case cases[] = {
      {{}, {"--jobs", "4"}},
      {{"--vorbis", "-q", "6"}, {"--vorbis", "--jobs", "5", "-q", "6"}},
      {{"--speech-only", "--silent"}, {"--speech-only", "--silent", "--jobs", "2"}},
  };
  for (const Case& c : cases) {
    const jobruns::Run one = jobruns::run("duetpack", c.sequential, prepare);
    const jobruns::Run many = jobruns::run("duetpack", c.parallel, prepare);
    // Without this, two runs that failed in the same way could pass as equal.
    ASSERT_EQ(one.result.status, 0) << one.result.out << one.result.err;
    jobruns::expectSameRun(one, many, c.parallel[c.parallel.size() - 2]);
    // Tells that the second run really worked with several slots. A tool that ignored --jobs would
    // give equal results too.
    EXPECT_TRUE(many.usedSlotNames);
  }
}

// The encoder fails on the marked sample: the console of a run of one
// encoder, but for the slot's names in the failing command line; status -1.
TEST(Duetpack, JobsStopAtTheFirstFailingSample) {
  const auto prepare = [](Sandbox& b) { writeManySoundGame(b, -1, 13); };
  // The fake encoder fails on an input that contains this text. Only the marked sample does, so
  // the failure hits sample 13 whichever slot gets it and however many encoders run.
  const std::map<std::string, std::string> failOnMark = {{"FAKE_ENCODER_FAIL_ON", "ZZ"}};
  const jobruns::Run one = jobruns::run("duetpack", {}, prepare, failOnMark);
  const jobruns::Run four = jobruns::run("duetpack", {"--jobs", "4"}, prepare, failOnMark);
  EXPECT_NE(one.result.out.find("sample    13: Got error from encoder. (check your parameters)\n"), std::string::npos)
      << one.result.out;
  jobruns::expectSameFailure(one, four, "sample 13");
  // Nothing of the cluster that failed is left.
  EXPECT_EQ(one.files.count("SPEECH/SPEECH1.CL3") + four.files.count("SPEECH/SPEECH1.CL3"), 0u);
}

TEST(Duetpack, JobsStopAtASampleThatCannotBeUnpacked) {
  const auto prepare = [](Sandbox& b) { writeManySoundGame(b, 13); };
  // Here the tool itself fails while unpacking, before an encoder is started for the sample. No
  // command line is printed, so no slot name can differ and both streams are compared exactly.
  const jobruns::Run one = jobruns::run("duetpack", {}, prepare);
  const jobruns::Run four = jobruns::run("duetpack", {"--jobs", "4"}, prepare);
  const std::string error = "ERROR: Sound::uncompressSpeech(): DATA tag not found in wave header!\n";
  // Guards the subtraction below, which would wrap round on a shorter text and make substr throw.
  // It also asks for something before the error on standard error.
  ASSERT_GT(one.result.err.size(), error.size());
  EXPECT_EQ(one.result.err.substr(one.result.err.size() - error.size()), error);
  // The 14 characters are the start of the line for sample 13, which nothing completes. Samples 0
  // to 12 have been reported by then, by four encoders as by one.
  EXPECT_EQ(one.result.out.substr(one.result.out.size() - 14), "sample    13: ");
  EXPECT_EQ(four.result.out, one.result.out);
  EXPECT_EQ(four.result.err, one.result.err);
  EXPECT_EQ(four.result.status, 1);
  // Nothing of the cluster that failed is left.
  EXPECT_EQ(one.files.count("SPEECH/SPEECH1.CL3") + four.files.count("SPEECH/SPEECH1.CL3"), 0u);
}

// Interrupted, beside a second run, without its encoder, with its input
// cut short or its disk full, or with links under its temporary names:
// nothing is lost.
TEST(Duetpack, LosesNothingUnderFaults) {
  std::vector<int> literals = {1000};
  for (int k = 0; k < 1000; ++k) literals.push_back(k);
  const std::string input = cluster(std::vector<std::string>(5, packed(2000, literals)));
  faults::SoundTool duetpack = {"duetpack", {"--speech-only"}, {"--speech-only", "--jobs", "3"},
                                [input](Sandbox& b) { b.write(kCluster1, input); }, "SPEECH/SPEECH1.CL3",
                                "lame", 2, ".", kCluster1, 5};
  duetpack.temporaries = {"tempfile.raw", "tempfile.mp3", "tempfile-1.raw", "tempfile-1.mp3"};
  faults::expectNothingLost(duetpack, "ERROR: writing encoded sample ", 1);
}

// On a terminal a status line counts the sounds of both passes; the first
// line knows those of the first cluster.
TEST(Duetpack, StatusLineOnATerminal) {
  // The first element names its type because the loop has to deduce one from the braces. The
  // second is then converted to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--jobs", "3"}}) {
    // The 24 are the entries of cluster 1, with the four absent ones counted. Cluster 2 and the
    // music are not yet in the total when this first line is drawn.
    EXPECT_TRUE(harness::showsStatusLine("duetpack", args, [](Sandbox& box) { writeManySoundGame(box); },
                                         "0/24 sounds (0%), 0:00 elapsed"))
        << args.size();
  }
}

}  // namespace
