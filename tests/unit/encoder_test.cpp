// The encoder front end: option parsing into the settings record, the
// composed command lines, and encoder failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/encoder/encoder.h"
#include "support/core/diagnostics.h"
#include "support/jobs/job_options.h"

namespace {

// Handed to the parsers as their usage printer. It writes to standard output, which the death
// tests below don't match against, so they check the exit status and leave the text alone.
void usageText(const char* name) { std::printf("usage of %s\n", name); }

using Parser = EncoderSettings (*)(int, char**, int, UsageText);

// Runs a parser on "tool" + args.
struct Parse {
  // The parser sees what main would get: "tool" becomes argv[0], so a list that starts with
  // options is read from index 1, and one that starts with a mode word such as "--flac" needs
  // first = 2.
  explicit Parse(Parser parser, std::vector<std::string> args, int first = 1) : storage(std::move(args)) {
    storage.insert(storage.begin(), "tool");
    // Pointers may be taken only once "tool" is in place: inserting moves the strings, and a short
    // string keeps its characters inside the object, so earlier pointers would dangle.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The count comes from storage rather than argv, so the closing null isn't counted: {"--flac",
    // "in"} gives 3.
    settings = parser(static_cast<int>(storage.size()), argv.data(), first, usageText);
  }
  // Owns the characters argv points at. Both live as long as settings, so any argument pointer the
  // settings hold stays valid while the Parse does.
  std::vector<std::string> storage;
  std::vector<char*> argv;
  EncoderSettings settings;
};

// Bitrates snap to a step and stay within 8 to 160: 163 becomes 160 and 4 becomes 8. Text without
// a number counts as 0 and so ends at 8, while a negative number behaves like a huge one and ends
// at the top: "-b -16" gives 160 and "-V -1" gives 9. The last row has no option and pins the
// default minimum of 24.
TEST(Mp3Options, RoundAndClampBitratesAndQualities) {
  struct Case {
    std::vector<std::string> args;
    // A pointer to member lets one table check different fields: each row names the field its
    // option should change.
    uint32_t EncoderSettings::*field;
    uint32_t expected;
  };
  const Case cases[] = {
      {{"-b", "100", "f"}, &EncoderSettings::mp3MinBitrate, 96},
      {{"-b", "170", "f"}, &EncoderSettings::mp3MinBitrate, 160},
      {{"-b", "163", "f"}, &EncoderSettings::mp3MinBitrate, 160},
      {{"-b", "4", "f"}, &EncoderSettings::mp3MinBitrate, 8},
      {{"-b", "0", "f"}, &EncoderSettings::mp3MinBitrate, 8},
      {{"-b", "abc", "f"}, &EncoderSettings::mp3MinBitrate, 8},
      {{"-b", "-16", "f"}, &EncoderSettings::mp3MinBitrate, 160},
      {{"-b", " +40x", "f"}, &EncoderSettings::mp3MinBitrate, 40},
      {{"-B", "100", "f"}, &EncoderSettings::mp3MaxBitrate, 96},
      {{"-B", "-16", "f"}, &EncoderSettings::mp3MaxBitrate, 160},
      {{"-B", "abc", "f"}, &EncoderSettings::mp3MaxBitrate, 8},
      {{"-V", "12", "f"}, &EncoderSettings::mp3VbrQuality, 9},
      {{"-V", "-1", "f"}, &EncoderSettings::mp3VbrQuality, 9},
      {{"-V", "7", "f"}, &EncoderSettings::mp3VbrQuality, 7},
      {{"-q", "0", "f"}, &EncoderSettings::mp3AlgorithmQuality, 0},
      {{"-q", "99999999999", "f"}, &EncoderSettings::mp3AlgorithmQuality, 9},
      {{"f"}, &EncoderSettings::mp3MinBitrate, 24},
  };
  for (const Case& c : cases) {
    Parse p(parseMp3Args, c.args);
    EXPECT_EQ(p.settings.*c.field, c.expected) << c.args[0] << " " << c.args[1];
  }
}

// The later of "--vbr" and "--abr" wins, so both orders are tried.
TEST(Mp3Options, ModeAndSilentFlags) {
  Parse p(parseMp3Args, {"--vbr", "--abr", "--silent", "in"});
  EXPECT_EQ(p.settings.mp3Abr, 1);
  EXPECT_EQ(p.settings.mp3Silent, 1);
  Parse q(parseMp3Args, {"--abr", "--vbr", "in"});
  EXPECT_EQ(q.settings.mp3Abr, 0);
}

// Unlike the MP3 parser, this one neither rounds nor clamps: -1 and 15 come back as given. Parsing
// starts at 2 because "--vorbis" fills argv[1].
TEST(VorbisOptions, AreStoredUnchanged) {
  Parse p(parseVorbisArgs, {"--vorbis", "-b", "128", "-m", "-1", "-M", "300", "-q", "15", "--silent", "in"}, 2);
  EXPECT_EQ(p.settings.vorbisNominalBitrate, 128);
  EXPECT_EQ(p.settings.vorbisMinBitrate, -1);
  EXPECT_EQ(p.settings.vorbisMaxBitrate, 300);
  EXPECT_EQ(p.settings.vorbisQuality, 15);
  EXPECT_EQ(p.settings.vorbisSilent, 1);
}

TEST(FlacOptions, PassEverythingButTheInput) {
  Parse p(parseFlacArgs, {"--flac", "--best", "--help", "-b", "1152", "in"}, 2);
  // Seven argv entries less "tool", "--flac" and the input leave 4. This is an ASSERT because the
  // lines after it index the array. "--help", which the other two parsers refuse, is passed on
  // here.
  ASSERT_EQ(p.settings.flacArgCount, 4);
  EXPECT_STREQ(p.settings.flacArgs[0], "--best");
  EXPECT_STREQ(p.settings.flacArgs[1], "--help");
  EXPECT_STREQ(p.settings.flacArgs[3], "1152");

  // With the input directly after the mode word, the range between them is empty.
  Parse only(parseFlacArgs, {"--flac", "in"}, 2);
  EXPECT_EQ(only.settings.flacArgCount, 0);
}

// "--jobs" stands anywhere among the MP3 and Vorbis options, and in FLAC
// mode counts only directly after the mode word: elsewhere it is one more
// argument for flac.
TEST(JobsOption, PlacementPerMode) {
  struct Case {
    Parser parser;
    std::vector<std::string> args;
    int first;
    int32_t jobs;
    std::vector<std::string> flacArgs;
  };
  // Counts above 256 are lowered to 256, even one too long for any integer type. When the option
  // is repeated, the MP3 parser keeps the last value (2, then 7, gives 7), but the FLAC parser
  // keeps the first and hands the second pair to flac. Where the option isn't taken, jobs stays 1.
  const Case cases[] = {
      {parseMp3Args, {"--jobs", "4", "-b", "64", "f"}, 1, 4, {}},
      {parseMp3Args, {"--mp3", "-b", "64", "--jobs", "3", "--silent", "f"}, 2, 3, {}},
      {parseMp3Args, {"--jobs", "2", "--jobs", "7", "f"}, 1, 7, {}},
      {parseMp3Args, {"--jobs", "1", "f"}, 1, 1, {}},
      {parseMp3Args, {"--jobs", "256", "f"}, 1, 256, {}},
      {parseMp3Args, {"--jobs", "257", "f"}, 1, 256, {}},
      {parseMp3Args, {"--jobs", "99999999999999999999999", "f"}, 1, 256, {}},
      {parseVorbisArgs, {"--vorbis", "-q", "5", "--jobs", "8", "f"}, 2, 8, {}},
      {parseFlacArgs, {"--flac", "--jobs", "5", "--best", "f"}, 2, 5, {"--best"}},
      {parseFlacArgs, {"--flac", "--jobs", "5", "f"}, 2, 5, {}},
      {parseFlacArgs, {"--flac", "--best", "--jobs", "5", "f"}, 2, 1, {"--best", "--jobs", "5"}},
      {parseFlacArgs, {"--flac", "--jobs", "2", "--jobs", "3", "f"}, 2, 2, {"--jobs", "3"}},
  };
  for (const Case& c : cases) {
    Parse p(c.parser, c.args, c.first);
    // args lacks the "tool" entry, so args[first - 1] is argv[first], the first argument the
    // parser reads.
    EXPECT_EQ(p.settings.jobs, c.jobs) << c.args[c.first - 1];
    if (c.parser == parseFlacArgs) {
      // Copied into strings so that the comparison is by text and not by pointer.
      const std::vector<std::string> passed(p.settings.flacArgs,
                                            p.settings.flacArgs + p.settings.flacArgCount);
      EXPECT_EQ(passed, c.flacArgs);
    }
  }
  // A count of 0 stands for the number of processors, so the expected value depends on the machine
  // and can't be a table row.
  Parse processors(parseVorbisArgs, {"--jobs", "0", "f"});
  EXPECT_EQ(processors.settings.jobs, processorCount());
  EXPECT_GE(processorCount(), 1);
}

// "--verify" stands where "--jobs" may: anywhere among the MP3 and Vorbis
// options, and in FLAC mode directly after the mode word, before or after
// "--jobs"; elsewhere (or a second time) flac gets it.
TEST(VerifyOption, PlacementPerMode) {
  struct Case {
    Parser parser;
    std::vector<std::string> args;
    int first;
    int32_t verify;
    int32_t jobs;
    std::vector<std::string> flacArgs;
  };
  // Rows without an accepted "--verify" expect 0, and those without "--jobs" expect 1, so each
  // option is also shown not to disturb the other. In FLAC mode a "--verify" after "--best" leaves
  // the setting at 0 and turns up in flacArgs.
  const Case cases[] = {
      {parseMp3Args, {"f"}, 1, 0, 1, {}},
      {parseMp3Args, {"--verify", "-b", "64", "f"}, 1, 1, 1, {}},
      {parseMp3Args, {"--mp3", "-b", "64", "--verify", "--jobs", "3", "f"}, 2, 1, 3, {}},
      {parseVorbisArgs, {"--vorbis", "-q", "5", "--verify", "--silent", "f"}, 2, 1, 1, {}},
      {parseFlacArgs, {"--flac", "--verify", "--best", "f"}, 2, 1, 1, {"--best"}},
      {parseFlacArgs, {"--flac", "--verify", "--jobs", "3", "f"}, 2, 1, 3, {}},
      {parseFlacArgs, {"--flac", "--jobs", "3", "--verify", "--best", "f"}, 2, 1, 3, {"--best"}},
      {parseFlacArgs, {"--flac", "--best", "--verify", "f"}, 2, 0, 1, {"--best", "--verify"}},
      {parseFlacArgs, {"--flac", "--verify", "--verify", "f"}, 2, 1, 1, {"--verify"}},
  };
  for (const Case& c : cases) {
    Parse p(c.parser, c.args, c.first);
    EXPECT_EQ(p.settings.verify, c.verify) << c.args[c.first - 1] << " " << c.args[c.first];
    EXPECT_EQ(p.settings.jobs, c.jobs) << c.args[c.first - 1] << " " << c.args[c.first];
    if (c.parser == parseFlacArgs) {
      const std::vector<std::string> passed(p.settings.flacArgs,
                                            p.settings.flacArgs + p.settings.flacArgCount);
      EXPECT_EQ(passed, c.flacArgs);
    }
  }
  // The input must still follow.
  EXPECT_EXIT(Parse(parseFlacArgs, {"--flac", "--verify"}, 2), testing::ExitedWithCode(2), "");
  // "f" is already the input, and nothing may follow it, not even an option that is valid before
  // it.
  EXPECT_EXIT(Parse(parseMp3Args, {"f", "--verify"}, 1), testing::ExitedWithCode(2), "");
}

// The count must be digits from start to end. "+4", " 4" and "4x" are refused here, although "-b"
// accepts " +40x" as 40. Too large a number isn't an error: it is clamped, as the placement test
// shows.
TEST(JobsOption, BadCountsEndInTheUsageText) {
  struct Case {
    Parser parser;
    std::vector<std::string> args;
    int first;
  };
  const Case cases[] = {
      {parseMp3Args, {"--jobs", "f"}, 1},  // the value swallows the input
      {parseMp3Args, {"--jobs"}, 1},
      {parseMp3Args, {"--jobs", "-1", "f"}, 1},
      {parseMp3Args, {"--jobs", "x", "f"}, 1},
      {parseMp3Args, {"--jobs", "4x", "f"}, 1},
      {parseMp3Args, {"--jobs", "+4", "f"}, 1},
      {parseMp3Args, {"--jobs", " 4", "f"}, 1},
      {parseMp3Args, {"--jobs", "", "f"}, 1},
      {parseVorbisArgs, {"--jobs", "1.5", "f"}, 1},
      {parseFlacArgs, {"--flac", "--jobs", "two", "f"}, 2},
      {parseFlacArgs, {"--flac", "--jobs", "2"}, 2},  // no input after the count
      {parseFlacArgs, {"--flac", "--jobs"}, 2},
  };
  for (const Case& c : cases) {
    // The parse runs in a child process, so ending it doesn't end the test run. A parser that
    // returned would fail the row, since status 2 is required. The empty pattern accepts whatever
    // is on standard error.
    EXPECT_EXIT(Parse(c.parser, c.args, c.first), testing::ExitedWithCode(2), "") << c.args[c.first];
  }
}

TEST(Options, BadUsageEndsInTheUsageText) {
  struct Case {
    Parser parser;
    std::vector<std::string> args;
    int first;
  };
  // Each parser refuses the options of another mode: "-m" fails for MP3, "-V" and "--abr" fail for
  // Vorbis. The FLAC row fails for want of an input, as its argument list ends at index 2, where
  // parsing would begin.
  const Case cases[] = {
      {parseMp3Args, {"-m", "5", "f"}, 1},           // a Vorbis option
      {parseMp3Args, {"--help", "f"}, 1},
      {parseMp3Args, {"-x"}, 1},
      {parseMp3Args, {"-b", "f"}, 1},                // the value swallows the input
      {parseMp3Args, {"-b"}, 1},                     // no value at all
      {parseMp3Args, {"f", "-b", "64"}, 1},          // options after the input
      {parseMp3Args, {"f", "g"}, 1},
      {parseMp3Args, {}, 1},
      {parseMp3Args, {"--vorbis", "f"}, 1},          // a mode word out of place
      {parseVorbisArgs, {"-V", "3", "f"}, 1},
      {parseVorbisArgs, {"--abr", "f"}, 1},
      {parseVorbisArgs, {"--help", "f"}, 1},
      {parseVorbisArgs, {"-q"}, 1},
      {parseFlacArgs, {"--flac"}, 2},
  };
  // One row has no arguments, so its message can't take args[0] and says "(none)" instead.
  for (const Case& c : cases) {
    EXPECT_EXIT(Parse(c.parser, c.args, c.first), testing::ExitedWithCode(2), "")
        << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// Composes the command without running it and returns the one-line text, in which every argument,
// the last included, is followed by a space.
std::string textOf(const EncoderSettings& settings, const char* input, int raw, int rate, const char* output,
                   EncoderKind kind) {
  return composeEncoderCommand(input, raw, rate, output, Encoder{kind, settings}).text;
}

TEST(EncoderCommand, TheDocumentedExamples) {
  const EncoderSettings defaults;
  // With raw 0 the rate isn't used, so -1 will do. The "-" stands where lame's input name would
  // be: lame reads standard input, and the name travels separately in the command's input field.
  EXPECT_EQ(textOf(defaults, "tempfile.wav", 0, -1, "tempfile.mp3", Mp3),
            "lame -t -m m --vbr-new -b 24 -q 2 -V 4 -B 64 - tempfile.mp3 ");

  // Under "--abr" the minimum bitrate becomes the average: "--abr 32" takes the place of
  // "--vbr-new -b 24". The comparison is exact, so the doubled space before "--silent" is part of
  // what is expected.
  Parse mp3(parseMp3Args, {"--abr", "-b", "32", "--silent", "f"});
  setRawFormat(mp3.settings, 1, 0, 16);
  EXPECT_EQ(textOf(mp3.settings, "tempfile.raw", 1, 11025, "tempfile.mp3", Mp3),
            "lame -t -m m -r --bitwidth 16 --little-endian -s 11025 --abr 32  --silent -q 2 -V 4 -B 64 - tempfile.mp3 ");

  // Untouched settings describe raw input as 8-bit mono with endianness 1.
  EXPECT_EQ(textOf(defaults, "tempfile.raw", 1, 22050, "tempfile.ogg", Vorbis),
            "oggenc --raw --raw-chan=1 --raw-bits=8 --raw-rate=22050 --raw-endianness=1 --quality=3 "
            "--output=tempfile.ogg tempfile.raw ");

  Parse vorbis(parseVorbisArgs, {"-b", "128", "--silent", "f"});
  EXPECT_EQ(textOf(vorbis.settings, "tempfile.wav", 0, -1, "tempfile.ogg", Vorbis),
            "oggenc --bitrate=128 --quiet --quality=3 --output=tempfile.ogg tempfile.wav ");

  // The user's arguments go after the fixed options and the raw description, and before "-o".
  Parse flac(parseFlacArgs, {"--flac", "--best", "-b", "1152", "f"}, 2);
  EXPECT_EQ(textOf(flac.settings, "tempfile.raw", 1, 11025, "tempfile.fla", Flac),
            "flac --lax --no-padding --no-seektable --no-ogg --force-raw-format --endian=little "
            "--sign=unsigned --bps=8 --channels=1 --sample-rate=11025 --best -b 1152 -o tempfile.fla tempfile.raw ");
}

TEST(EncoderCommand, RawFormatPieces) {
  EncoderSettings s;
  // lame reads raw 8-bit samples as signed unless told otherwise; the VOC
  // sound data of the defaults is unsigned.
  EXPECT_EQ(textOf(s, "tempfile.raw", 1, 11025, "tempfile.mp3", Mp3),
            "lame -t -m m -r --bitwidth 8 --unsigned -s 11025 --vbr-new -b 24 -q 2 -V 4 -B 64 - tempfile.mp3 ");
  // The arguments of setRawFormat are little-endian, stereo and bits per sample. At 8 bits
  // "--unsigned" stays, and the set first argument adds "--little-endian".
  setRawFormat(s, 1, 0, 8);
  EXPECT_EQ(textOf(s, "in", 1, 8000, "out", Mp3),
            "lame -t -m m -r --bitwidth 8 --unsigned --little-endian -s 8000 --vbr-new -b 24 -q 2 -V 4 -B 64 - out ");
  // At 16 bits "--unsigned" goes, and with the first argument 0 so does "--little-endian". The
  // stereo flag doesn't reach lame, which keeps "-m m", but it does give oggenc two channels.
  setRawFormat(s, 0, 1, 16);
  EXPECT_EQ(textOf(s, "in", 1, 8000, "out", Mp3), "lame -t -m m -r --bitwidth 16 -s 8000 --vbr-new -b 24 -q 2 -V 4 -B 64 - out ");
  EXPECT_EQ(textOf(s, "in", 1, 8000, "out", Vorbis),
            "oggenc --raw --raw-chan=2 --raw-bits=16 --raw-rate=8000 --raw-endianness=1 --quality=3 --output=out in ");
  // Only the byte order differs from the call before, which turns oggenc's "--raw-endianness" from
  // 1 to 0.
  setRawFormat(s, 1, 1, 16);
  EXPECT_EQ(textOf(s, "in", 1, 8000, "out", Vorbis),
            "oggenc --raw --raw-chan=2 --raw-bits=16 --raw-rate=8000 --raw-endianness=0 --quality=3 --output=out in ");
  // flac's raw input is always described as 8-bit unsigned mono.
  EXPECT_EQ(textOf(s, "in", 1, 8000, "out", Flac),
            "flac --lax --no-padding --no-seektable --no-ogg --force-raw-format --endian=little --sign=unsigned "
            "--bps=8 --channels=1 --sample-rate=8000 -o out in ");
  // Without raw input the rate is dropped, even a valid one such as 8000.
  EXPECT_EQ(textOf(s, "in", 0, 8000, "out", Flac), "flac --lax --no-padding --no-seektable --no-ogg -o out in ");
  // The parser stores -1 unchanged, and the composer then leaves "--bitrate" out, as it does for
  // the default.
  Parse vorbis(parseVorbisArgs, {"-b", "-1", "f"});
  EXPECT_EQ(textOf(vorbis.settings, "in", 0, 0, "out", Vorbis), "oggenc --quality=3 --output=out in ");
}

// The text joins the arguments with spaces and quotes nothing, so "two words" can't be told from
// two arguments there. args keeps the boundaries: one entry for each argument, with spaces and
// shell characters untouched.
TEST(EncoderCommand, ArgumentsMatchTheTextAndAreNeverCut) {
  const std::string longArg(5000, 'a');
  Parse flac(parseFlacArgs, {"--flac", longArg, "two words", "$(x);|", "f"}, 2);
  const EncoderCommand c = composeEncoderCommand("my in.wav", 0, -1, "out put.fla", Encoder{Flac, flac.settings});
  EXPECT_EQ(c.text, "flac --lax --no-padding --no-seektable --no-ogg " + longArg + " two words $(x);| -o out put.fla my in.wav ");
  const std::vector<std::string> expected = {"flac", "--lax", "--no-padding", "--no-seektable", "--no-ogg", longArg,
                                             "two words", "$(x);|", "-o", "out put.fla", "my in.wav"};
  EXPECT_EQ(c.args, expected);

  Parse mp3(parseMp3Args, {"--silent", "f"});
  const EncoderCommand lame = composeEncoderCommand("a", 0, -1, "b", Encoder{Mp3, mp3.settings});
  EXPECT_EQ(lame.args, (std::vector<std::string>{"lame", "-t", "-m", "m", "--vbr-new", "-b", "24", "--silent", "-q",
                                                 "2", "-V", "4", "-B", "64", "-", "b"}));
  // lame gets its input through this field, while flac names the file as its last argument and
  // leaves the field empty.
  EXPECT_EQ(lame.input, "a");
  EXPECT_EQ(c.input, "");
}

// For a kind outside the enumeration, composing gives no arguments and runEncoder simply returns.
// The exitProgram(0) after it proves that: a reported encoder failure would have ended the child
// with 255 first.
TEST(EncoderCommand, UnknownKindRunsNothing) {
  EXPECT_TRUE(composeEncoderCommand("a", 0, -1, "b", Encoder{static_cast<EncoderKind>(3), {}}).args.empty());
  EXPECT_EXIT(
      {
        runEncoder("a", 0, -1, "b", Encoder{static_cast<EncoderKind>(7), {}});
        exitProgram(0);
      },
      testing::ExitedWithCode(0), "");
}

// Encoder failure: the two lines on standard output, why on standard
// error, and status -1 (255).
void runFailingEncoder(bool encoderMissing) {
  dup2(2, 1);  // standard output to standard error, where the death test reads
  // Changing the environment is harmless to the other tests because this function runs in the
  // death test's child. PATH is replaced outright, so a real lame on the machine can't be found.
  if (encoderMissing) {
    setenv("PATH", "/nonexistent-directory", 1);
  } else {
    setenv("PATH", FAKE_ENCODER_DIR, 1);
    setenv("FAKE_ENCODER_FAIL", "1", 1);
  }
  runEncoder(SOURCE_DIR "/README.md", 0, -1, "tempfile.mp3", Encoder{});  // any regular file
}

TEST(RunEncoder, FailureGivesTheTwoLinesAndWhy) {
  // Both ways to fail, a program that ends with status 1 and one that can't be started, must give
  // the same two lines and differ in the reason alone.
  for (bool encoderMissing : {false, true}) {
    const std::string why = encoderMissing ? "lame was not found on the search path" : "lame ended with status 1";
    // The parentheses are escaped because the text is a regular expression. The pattern also fixes
    // the order, with the reason after both standard output lines, and the closing "$" allows
    // nothing after it.
    EXPECT_EXIT(runFailingEncoder(encoderMissing), testing::ExitedWithCode(255),
                "Got error from encoder. \\(check your parameters\\)\n"
                "Encoder Commandline: lame -t -m m --vbr-new -b 24 -q 2 -V 4 -B 64 - tempfile.mp3 \n" +
                    why + "\n$");
  }
}

}  // namespace
