// voicebankpack: converts a bank of VOC and WAVE speech samples into a bank of
// MP3, Ogg Vorbis or FLAC samples, through the external encoders.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank.h"
#include "extract-common/command_line.h"
#include "extract-common/encoder.h"
#include "output.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/files.h"
#include "support/core/input_file.h"
#include "support/core/pathname.h"
#include "support/core/unsafe_names.h"
#include "support/jobs/job_runner.h"

namespace {

// The output's extension by encoder kind.
const char* extensionOf(EncoderKind kind) { return kind == Vorbis ? "ogg" : kind == Flac ? "fla" : "mp3"; }

const char* const kMacIndex = "voices.idx";
const char* const kMacBase = "simon2.";

constexpr FailureForm kInputFailure = {"Cannot open file: %s\n", nullptr, false, -1};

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

// The temporary files lie in the current directory and, for the index and
// data files, beside the output: each of those directories is locked.
class BankLocks {
 public:
  BankLocks(const BankNames& names, const std::vector<std::string>& temporaries)
      : here_(".", temporaries),
        beside_(sameFile(directoryPart(names.output), ".") ? nullptr
                                                           : new DirectoryLock(directoryPart(names.output), {})) {}

 private:
  DirectoryLock here_;
  std::unique_ptr<DirectoryLock> beside_;
};

// Refuses the unsafe names of the run, then locks its directories.
BankLocks claimRun(const std::string& input, const BankNames& names, int slots) {
  std::vector<std::string> temporaries = temporaryNames(names, slots);
  std::vector<std::string> refused = temporaries;
  refused.push_back(lockPath(directoryPart(names.output)));
  refuseUnsafeNames(input, names.output, refused);
  return BankLocks(names, temporaries);
}

[[noreturn]] void finish(BankWriter& writer, InputFile& input, const BankNames& names, int slots) {
  writer.closeTemporaries();
  input.close();
  writer.writeOutput();
  for (const std::string& temporary : temporaryNames(names, slots)) {
    std::remove(temporary.c_str());
  }
  exitProgram(0);
}

[[noreturn]] void convertSingleFile(const std::string& argument, EncoderKind kind, JobRunner& jobs) {
  const BankNames names = bankNames(singleFileBase(argument), extensionOf(kind));
  const BankLocks locks = claimRun(argument, names, jobs.slots());
  InputFile input(argument, &kInputFailure);
  BankWriter writer(names);
  const std::vector<SampleSource> sources = scanOffsetTable(input.stream());
  if (sources.empty()) notValid();
  writer.convert(sources, [&input](const SampleSource&) { return input.stream(); }, kind, jobs);
  finish(writer, input, names, jobs.slots());
}

// The samples lie in "voices<n>.dat". The data file is opened afresh whenever
// a sample to convert lies in another file than the one open, which is not
// always the file of the entry before (that one may have been a duplicate).
[[noreturn]] void convertMacBank(EncoderKind kind, JobRunner& jobs) {
  const BankNames names = bankNames(kMacBase, extensionOf(kind));
  const BankLocks locks = claimRun(kMacIndex, names, jobs.slots());
  InputFile input(kMacIndex, &kInputFailure);
  BankWriter writer(names);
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
  writer.convert(sources, streamFor, kind, jobs);
  finish(writer, input, names, jobs.slots());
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
