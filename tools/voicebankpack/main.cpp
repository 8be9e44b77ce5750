// voicebankpack: converts a bank of VOC and WAVE speech samples into a bank of
// MP3, Ogg Vorbis or FLAC samples, through the external encoders.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bank.h"
#include "extract-common/command_line.h"
#include "extract-common/encoder.h"
#include "output.h"
#include "support/command_options.h"
#include "support/diagnostics.h"
#include "support/jobs.h"
#include "support/scoped_file.h"
#include "support/unsafe_names.h"

namespace {

// The output's extension by encoder kind.
const char* extensionOf(EncoderKind kind) { return kind == Vorbis ? "ogg" : kind == Flac ? "fla" : "mp3"; }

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

// Every temporary file of a run; each encoder job slot has its own files
// for the sample being encoded.
std::vector<std::string> temporaryNames(const BankNames& names, int slots) {
  const std::vector<std::string> perSample = {kRawTemporary, encoderSettings.encoderOutputName, kWaveTemporary};
  std::vector<std::string> all = {names.index, names.data};
  all.insert(all.end(), perSample.begin(), perSample.end());
  for (const std::string& name : extraSlotNames(perSample, slots)) all.push_back(name);
  return all;
}

[[noreturn]] void finish(BankWriter& writer, ScopedFile input, const BankNames& names, int slots) {
  writer.closeTemporaries();
  input.reset();
  writer.writeOutput();
  for (const std::string& temporary : temporaryNames(names, slots)) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}

[[noreturn]] void convertSingleFile(const std::string& argument, EncoderKind kind, JobRunner& jobs) {
  const BankNames names = bankNames(singleFileBase(argument), extensionOf(kind));
  refuseUnsafeNames(argument, names.output, temporaryNames(names, jobs.slots()));
  ScopedFile input = openScoped(argument.c_str(), "rb");
  if (!input) cannotOpen(argument);
  BankWriter writer(names);
  const std::vector<SampleSource> sources = scanOffsetTable(input.get());
  if (sources.empty()) notValid();
  writer.convert(sources, [&input](const SampleSource&) { return input.get(); }, kind, jobs);
  finish(writer, std::move(input), names, jobs.slots());
}

// The samples lie in "voices<n>.dat". The data file is opened afresh whenever
// a sample to convert lies in another file than the one open, which is not
// always the file of the entry before (that one may have been a duplicate).
[[noreturn]] void convertMacBank(EncoderKind kind, JobRunner& jobs) {
  const BankNames names = bankNames(kMacBase, extensionOf(kind));
  refuseUnsafeNames(kMacIndex, names.output, temporaryNames(names, jobs.slots()));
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
  writer.convert(sources, streamFor, kind, jobs);
  finish(writer, std::move(input), names, jobs.slots());
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "voicebankpack", printUsageText);
  const EncoderKind kind = parseEncoderCommandLine(argc, argv);
  JobRunner jobs(encoderSettings.jobs);
  const std::string input = argv[argc - 1];
  if (input == "mac") {
    convertMacBank(kind, jobs);
  }
  convertSingleFile(input, kind, jobs);
}
