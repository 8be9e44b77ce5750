// voicebankpack: converts a bank of VOC and WAVE speech samples into a bank of
// MP3, Ogg Vorbis or FLAC samples, through the external encoders.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bank.h"
#include "endings.h"
#include "support/encoder/command_line.h"
#include "support/encoder/encoder.h"
#include "output.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/input_file.h"
#include "support/core/unsafe_names.h"
#include "support/jobs/job_runner.h"
#include "usage.h"

namespace {

// The output's extension by encoder kind.
const char* extensionOf(EncoderKind kind) { return kind == Vorbis ? "ogg" : kind == Flac ? "fla" : "mp3"; }

const char* const kMacIndex = "voices.idx";
const char* const kMacBase = "simon2.";

[[noreturn]] void notValid() {
  endRun(kNotValid);
}

// The fixed-name temporary files of a run, in the current directory; each
// encoder job slot has its own files for the sample being encoded.
std::vector<std::string> temporaryNames(const char* encoderOutput, int slots) {
  const std::vector<std::string> perSample = {kRawTemporary, encoderOutput, kWaveTemporary};
  std::vector<std::string> all = perSample;
  for (const std::string& name : extraSlotNames(perSample, slots)) all.push_back(name);
  return all;
}

// Refuses the unsafe names of the run, then locks the current directory.
// The encoded samples wait in a hidden file of the run's own beside the
// output, which needs no lock.
DirectoryLock claimRun(const std::string& input, const std::string& output, const char* encoderOutput, int slots) {
  const std::vector<std::string> temporaries = temporaryNames(encoderOutput, slots);
  refuseUnsafeNames(input, output, temporaries);
  return DirectoryLock(".", temporaries);
}

[[noreturn]] void finish(BankWriter& writer, InputFile& input, const char* encoderOutput, int slots) {
  input.close();
  writer.writeOutput();
  for (const std::string& temporary : temporaryNames(encoderOutput, slots)) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}

[[noreturn]] void convertSingleFile(const std::string& argument, const Encoder& encoder, JobRunner& jobs) {
  const char* encoderOutput = encoder.settings.encoderOutputName;
  const std::string output = singleFileBase(argument) + extensionOf(encoder.kind);
  const DirectoryLock lock = claimRun(argument, output, encoderOutput, jobs.slots());
  hintOnFailure(argument, {"voice-bank"});
  InputFile input(argument, &kInputFailure);
  BankWriter writer(output);
  const std::vector<SampleSource> sources = scanOffsetTable(input.stream());
  if (sources.empty()) notValid();
  writer.convert(sources, [&input](const SampleSource&) { return input.stream(); }, encoder, jobs);
  finish(writer, input, encoderOutput, jobs.slots());
}

// The samples lie in "voices<n>.dat". The data file is opened afresh whenever
// a sample to convert lies in another file than the one open, which is not
// always the file of the entry before (that one may have been a duplicate).
[[noreturn]] void convertMacBank(const Encoder& encoder, JobRunner& jobs) {
  const char* encoderOutput = encoder.settings.encoderOutputName;
  const std::string output = std::string(kMacBase) + extensionOf(encoder.kind);
  const DirectoryLock lock = claimRun(kMacIndex, output, encoderOutput, jobs.slots());
  hintOnFailure(kMacIndex, {"voice-bank-set"});
  InputFile input(kMacIndex, &kInputFailure);
  BankWriter writer(output);
  const std::vector<SampleSource> sources = readMacIndex(input.stream());
  if (sources.empty()) notValid();
  std::optional<uint32_t> openDataFile;
  const StreamFor streamFor = [&](const SampleSource& source) {
    if (openDataFile != source.file) {
      input.close();
      const std::string name = macDataFileName(source.file);
      input = InputFile(name, &kInputFailure);
      openDataFile = source.file;
    }
    return input.stream();
  };
  writer.convert(sources, streamFor, encoder, jobs);
  finish(writer, input, encoderOutput, jobs.slots());
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "voicebankpack", printUsageText);
  const Encoder encoder = parseEncoderCommandLine(argc, argv, printUsageText);
  JobRunner jobs(encoder.settings.jobs);
  const std::string input = argv[argc - 1];
  if (input == "mac") {
    convertMacBank(encoder, jobs);
  }
  convertSingleFile(input, encoder, jobs);
}
