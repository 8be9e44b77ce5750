// voicebankpack: converts a bank of VOC and WAVE speech samples into a bank of
// MP3, Ogg Vorbis or FLAC samples, through the external encoders.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bank.h"
#include "extract-common/encoder.h"
#include "output.h"
#include "support/diagnostics.h"
#include "support/pathname.h"
#include "support/scoped_file.h"

namespace {

struct Mode {
  const char* word;
  EncoderKind kind;
  const char* encoderOutput;
  const char* extension;
};

const Mode kModes[] = {
    {"--mp3", Mp3, "tempfile.mp3", "mp3"},
    {"--vorbis", Vorbis, "tempfile.ogg", "ogg"},
    {"--flac", Flac, "tempfile.fla", "fla"},
};

// A mode word counts in the first position only; without one the kind is MP3
// and the encoder options begin at once.
const Mode& chooseMode(const char* firstArgument, int& firstOption) {
  for (const Mode& mode : kModes) {
    if (std::strcmp(firstArgument, mode.word) == 0) {
      firstOption = 2;
      return mode;
    }
  }
  firstOption = 1;
  return kModes[0];
}

const char* const kMacIndex = "voices.idx";
const char* const kMacBase = "simon2.";

[[noreturn]] void cannotOpen(const std::string& name) {
  std::printf("Cannot open file: %s\n", name.c_str());
  exitProgram(-1);
}

[[noreturn]] void notValid() {
  std::printf("This does not seem to be a valid file\n");
  exitProgram(-1);
}

[[noreturn]] void refuse(const char* format, const std::string& name) {
  std::printf(format, name.c_str());
  exitProgram(1);
}

std::vector<std::string> temporaryNames(const BankNames& names) {
  return {names.index, names.data, kRawTemporary, encoderSettings.encoderOutputName, kWaveTemporary};
}

// The temporary files are written while the input is read, and the output
// replaces whatever bears its name; the clean-up at the end deletes every
// temporary name. So the input may be none of these files, and the output
// none of the temporary ones.
void refuseUnsafeNames(const std::string& input, const BankNames& names) {
  const std::vector<std::string> temporaries = temporaryNames(names);
  for (const std::string& temporary : temporaries) {
    if (sameLocation(input, temporary)) {
      refuse("The input file %s is one of the temporary files of this tool\n", input);
    }
  }
  for (const std::string& temporary : temporaries) {
    if (sameLocation(names.output, temporary)) {
      refuse("The output file %s would be one of the temporary files of this tool\n", names.output);
    }
  }
  if (sameLocation(input, names.output)) {
    refuse("The output file %s would overwrite the input file\n", names.output);
  }
}

[[noreturn]] void finish(BankWriter& writer, ScopedFile input, const BankNames& names) {
  writer.closeTemporaries();
  input.reset();
  writer.writeOutput();
  for (const std::string& temporary : temporaryNames(names)) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}

[[noreturn]] void convertSingleFile(const std::string& argument, const Mode& mode) {
  const BankNames names = bankNames(singleFileBase(argument), mode.extension);
  refuseUnsafeNames(argument, names);
  ScopedFile input = openScoped(argument.c_str(), "rb");
  if (!input) cannotOpen(argument);
  BankWriter writer(names);
  const std::vector<SampleSource> sources = scanOffsetTable(input.get());
  if (sources.empty()) notValid();
  writer.convert(sources, [&input](const SampleSource&) { return input.get(); }, mode.kind);
  finish(writer, std::move(input), names);
}

// The samples lie in "voices<n>.dat". The data file is opened afresh whenever
// a sample to convert lies in another file than the one open, which is not
// always the file of the entry before (that one may have been a duplicate).
[[noreturn]] void convertMacBank(const Mode& mode) {
  const BankNames names = bankNames(kMacBase, mode.extension);
  refuseUnsafeNames(kMacIndex, names);
  ScopedFile input = openScoped(kMacIndex, "rb");
  if (!input) cannotOpen(kMacIndex);
  BankWriter writer(names);
  const std::vector<SampleSource> sources = readMacIndex(input.get());
  if (sources.empty()) notValid();
  std::optional<uint32_t> openDataFile;
  const StreamFor streamFor = [&](const SampleSource& source) {
    if (openDataFile != source.file) {
      input.reset();
      const std::string name = macDataFileName(source.file);
      input = openScoped(name.c_str(), "rb");
      if (!input) cannotOpen(name);
      openDataFile = source.file;
    }
    return input.get();
  };
  writer.convert(sources, streamFor, mode.kind);
  finish(writer, std::move(input), names);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(argv[0]);
  }
  int firstOption = 1;
  const Mode& mode = chooseMode(argv[1], firstOption);
  encoderSettings.encoderOutputName = mode.encoderOutput;
  if (mode.kind == Mp3) parseMp3Args(argc, argv, firstOption);
  if (mode.kind == Vorbis) parseVorbisArgs(argc, argv, firstOption);
  if (mode.kind == Flac) parseFlacArgs(argc, argv, firstOption);

  const std::string input = argv[argc - 1];
  if (input == "mac") {
    convertMacBank(mode);
  }
  convertSingleFile(input, mode);
}
