// advdata convert: the runs, the sizes before and after, and the summary.
#include "convert.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "commands.h"
#include "support/core/diagnostics.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"
#include "support/core/progress.h"
#include "support/core/written_file.h"
#include "support/jobs/job_options.h"
#include "support/jobs/process.h"
#include "usage.h"
#include "walk.h"

namespace fs = std::filesystem;

namespace {

constexpr FailureForm kLogFailure = {"ERROR: cannot create the log file %s!\n",
                                     "ERROR: cannot write the log file %s!\n", Stream::Err, 1};

struct Settings {
  ConvertOptions options;
  bool dryRun = false;
  std::string log;
  std::vector<std::string> paths;
};

bool readSettings(const std::vector<std::string>& args, Settings& settings) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    int jobs = 0;
    if (arg == "--mp3") {
      settings.options.codec = Codec::Mp3;
    } else if (arg == "--vorbis") {
      settings.options.codec = Codec::Vorbis;
    } else if (arg == "--flac") {
      settings.options.codec = Codec::Flac;
    } else if (arg == "--verify") {
      settings.options.verify = true;
    } else if (arg == "--dry-run") {
      settings.dryRun = true;
    } else if (arg == "--jobs" && i + 1 < args.size() && parseJobCount(args[i + 1].c_str(), jobs)) {
      settings.options.jobs = args[++i];
    } else if (arg == "--log" && i + 1 < args.size()) {
      settings.log = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else {
      settings.paths.push_back(arg);
    }
  }
  if (settings.paths.empty()) settings.paths.push_back(".");
  return true;
}

// One planned run.
struct Run {
  const Claim* claim = nullptr;
  std::vector<std::string> argv;  // empty when the tool cannot run (`why`)
  std::string why;
  uint64_t before = 0;
  uint64_t after = 0;
  double seconds = 0;
  ProgramEnd end;
};

// The files of a folder and its subfolders, by path, with size and time of
// last change: what a run wrote is what differs afterwards.
using Snapshot = std::map<std::string, std::pair<uint64_t, fs::file_time_type>>;

void addFiles(const fs::path& folder, bool recursive, Snapshot& snapshot) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    const fs::file_type type = it->symlink_status(e).type();
    if (type == fs::file_type::regular) {
      snapshot[it->path().string()] = {it->file_size(e), it->last_write_time(e)};
    } else if (type == fs::file_type::directory && recursive) {
      addFiles(it->path(), true, snapshot);
    }
  }
}

// Where a run writes: its folder, and the folders below it that some tools
// write into.
Snapshot outputsOf(const Claim& claim) {
  Snapshot snapshot;
  const fs::path folder(claim.folder);
  addFiles(folder, false, snapshot);
  const std::string tool = claim.kind->tool;
  if (tool == "duetpack") {
    addFiles(folder / "SPEECH", false, snapshot);
    addFiles(folder / "MUSIC", false, snapshot);
  }
  if (tool == "reelpack") addFiles(folder / claim.args.back(), false, snapshot);
  return snapshot;
}

uint64_t bytesBefore(const Claim& claim) {
  std::error_code error;
  if (!fs::is_directory(claim.path, error)) {
    uint64_t total = fs::file_size(claim.path, error);
    for (const std::string& name : claim.companions) {
      const uintmax_t size = fs::file_size(fs::path(claim.folder) / name, error);
      if (!error) total += size;
    }
    return total;
  }
  Snapshot all;
  addFiles(claim.path, true, all);
  uint64_t total = 0;
  for (const auto& [path, file] : all) total += file.first;
  return total;
}

// The log, written beside the inputs of a run, is none of its output.
uint64_t bytesWritten(const Snapshot& before, const Snapshot& after, const platform::FileInfo& log) {
  uint64_t total = 0;
  for (const auto& [path, file] : after) {
    const auto old = before.find(path);
    if ((old == before.end() || old->second != file) && !platform::fileInfo(path).sameFile(log)) total += file.first;
  }
  return total;
}

// The tools are taken from advdata's own folder when it was started by a
// path, else from the search path as advdata itself was.
std::string toolProgram(const char* self, const std::string& tool) {
  const std::string path = self;
  if (!hasDirectoryPart(path)) return tool;
  return pathIn(fs::absolute(fs::path(path)).parent_path().string(), tool);
}

// On a terminal the tool's two streams go into one pipe, whose bytes
// advdata passes on to its standard error with the status line drawn again
// under them: the tool, on no terminal, draws no line of its own, and the
// bytes come in the order the tool wrote them, as in a log. Returns at the
// pipe's end, once the tool and its encoders have closed it.
void relay(int pipe, Progress& progress) {
  char piece[4096];
  for (long long got; (got = platform::readSome(pipe, piece, sizeof piece)) > 0;) {
    std::fwrite(piece, 1, static_cast<size_t>(got), stderr);
    std::fflush(stderr);
    progress.redraw();
  }
}

// Runs one tool in its folder; the tools' own output goes to `logFd`, or
// to the console when it is -1.
void runTool(const char* self, Run& run, const WrittenFile& log, Progress& progress) {
  const int logFd = log.isOpen() ? fileno(log.stream()) : -1;
  const Claim& claim = *run.claim;
  std::vector<std::string> argv = run.argv;
  argv[0] = toolProgram(self, argv[0]);
  const fs::path home = fs::current_path();
  if (claim.kind->tool == std::string("reelpack")) fs::create_directories(fs::path(claim.folder) / claim.args.back());
  const Snapshot before = outputsOf(claim);
  // The digest list goes to hashledger on standard input, and what it
  // writes on standard output into its file, whole or not at all.
  const std::string input = claim.input.empty() ? "" : fs::absolute(fs::path(claim.folder) / claim.input).string();
  WrittenFile output;
  if (!claim.output.empty()) output = WrittenFile::output((fs::path(claim.folder) / claim.output).string());
  int pipeRead = -1;
  int pipeWrite = -1;
  const bool relayed = logFd < 0 && platform::isTerminal(2) && platform::makePipe(pipeRead, pipeWrite);
  const int consoleFd = relayed ? pipeWrite : logFd;
  const int outFd = output.isOpen() ? fileno(output.stream()) : consoleFd >= 0 ? consoleFd : 1;
  const int errFd = consoleFd >= 0 ? consoleFd : 2;

  const auto start = std::chrono::steady_clock::now();
  std::fflush(stdout);
  std::fflush(stderr);
  if (consoleFd < 0) clearProgressLine();
  fs::current_path(claim.folder);
  const int pid = startProgram(argv, outFd, errFd, "", input);
  run.end = ProgramEnd{ProgramEnd::NotStarted, errno};
  fs::current_path(home);
  if (relayed) {
    platform::closeDescriptor(pipeWrite);  // the tool holds the only writing end now
    relay(pipeRead, progress);
    platform::closeDescriptor(pipeRead);
  }
  if (pid >= 0) collectProgram(pid, true, run.end);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (output.isOpen() && run.end.succeeded()) output.commit();
  output = WrittenFile();
  run.after = bytesWritten(before, outputsOf(claim), log.isOpen() ? platform::streamInfo(log.stream()) : platform::FileInfo());
}

std::string statusText(const Run& run) {
  if (run.argv.empty()) return run.why;
  switch (run.end.kind) {
    case ProgramEnd::Exited: return std::to_string(run.end.number);
    case ProgramEnd::Killed: return "killed by signal " + std::to_string(run.end.number);
    case ProgramEnd::NotStarted: return "not started";
    case ProgramEnd::OutputCut: return "cut short";
  }
  return "";
}

void printSummary(const std::vector<Run>& runs) {
  std::vector<std::vector<std::string>> rows = {{"file", "tool", "before", "after", "ratio", "seconds", "status"}};
  for (const Run& run : runs) {
    char ratio[32] = "-";
    if (run.before > 0 && !run.argv.empty()) std::snprintf(ratio, sizeof ratio, "%.2f", double(run.after) / double(run.before));
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", run.seconds);
    rows.push_back({run.claim->path, run.claim->kind->tool, std::to_string(run.before), std::to_string(run.after),
                    ratio, seconds, statusText(run)});
  }
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  // Names and words to the left, numbers to the right.
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - row[c].size(), ' ');
      const bool left = c < 2 || c == row.size() - 1;
      line += (c ? "  " : "") + (left ? row[c] + (c == row.size() - 1 ? "" : pad) : pad + row[c]);
    }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int runConvert(const char* self, const std::vector<std::string>& args) {
  Settings settings;
  if (!readSettings(args, settings)) return badUsage();
  // Every input is found before the first run, so that nothing a run writes
  // is taken for an input of a later one.
  const Findings findings = findInputs(settings.paths);
  std::vector<Run> runs;
  for (const Claim& claim : findings.claims) {
    Run run;
    run.claim = &claim;
    run.argv = convertArgv(claim, settings.options, run.why);
    runs.push_back(run);
  }
  if (settings.dryRun) {
    for (const Run& run : runs) {
      if (run.argv.empty()) {
        std::printf("# %s: %s, %s\n", run.claim->path.c_str(), run.claim->kind->tool, run.why.c_str());
      } else {
        std::printf("%s\n", commandLine(*run.claim, run.argv).c_str());
      }
    }
    return findings.allFound ? 0 : 1;
  }

  WrittenFile log;
  if (!settings.log.empty()) {
    log = WrittenFile::output(settings.log, &kLogFailure);
  }
  bool allSucceeded = findings.allFound;
  {
    Progress progress("files", runs.size());
    for (Run& run : runs) {
      run.before = bytesBefore(*run.claim);
      if (!run.argv.empty()) runTool(self, run, log, progress);
      allSucceeded = allSucceeded && !run.argv.empty() && run.end.succeeded();
      progress.advance();
    }
  }
  if (log.isOpen()) log.commit();
  printSummary(runs);
  return allSucceeded ? 0 : 1;
}
