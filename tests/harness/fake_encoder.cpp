// A stand-in for lame, oggenc and flac, installed under those names.
//
// It records its argument vector and a copy of its input (the file it is
// given, or standard input when an argument is "-") in the directory named
// by FAKE_ENCODER_LOG_DIR, prints one line, and writes the output file
// "<name>(" + input bytes + ")" under the name the command line gives (oggenc
// without one, like the real one, writes the input's name with its extension
// replaced by .ogg).
// FAKE_ENCODER_FAIL=1 makes every call fail, FAKE_ENCODER_FAIL_AT=n the n-th
// (counted from 1); FAKE_ENCODER_NO_OUTPUT=1 succeeds without writing its
// output; FAKE_ENCODER_SLEEP_MAX_MS sleeps a random time first;
// FAKE_ENCODER_REMOVE=path removes that file at every call (to show whether
// a tool opens a file again or keeps reading the stream it has open).
// FAKE_ENCODER_FAIL_ON=text fails the calls whose input holds that text (a
// failing sound, whatever order parallel calls start in).
// FAKE_ENCODER_PARTIAL=1 writes the start of its output, then fails, as an
// encoder that breaks off leaves its file.
// FAKE_ENCODER_FILL=1 writes on into its output until the file system is
// full, and exits 0 all the same, as lame does after a failed last write.
// FAKE_ENCODER_CROWD_AT=n: the n-th call, once its output is written, fills
// the file system of the file FAKE_ENCODER_CROWD with that file but for one
// block, and the next call removes it first: a disk that another program
// fills for a moment.
// FAKE_ENCODER_ECHO=1 prints, instead of its line with the file names, one
// line about the input on standard output and one on standard error, so that
// runs with other temporary names print the same.
// Faults of a real desk, each at the n-th call: FAKE_ENCODER_HOLD_AT=n writes
// its process id into "held" in the log directory and waits until "release"
// appears there (or it is ended); FAKE_ENCODER_KILL_AT=n is killed by
// SIGKILL; FAKE_ENCODER_TRUNCATE_AT=n cuts the file and length given by
// FAKE_ENCODER_TRUNCATE=path:length, as an unfinished copy would leave it.
// FAKE_ENCODER_QUIET=1 prints nothing when it succeeds, as an encoder told
// to be silent. FAKE_ENCODER_PROBE=path writes the probe of terminal.h to
// that terminal when it starts and before it ends, so that a test can tell
// what the terminal showed at those moments.
// Like the real flac, the flac stand-in refuses to overwrite its output.
// The same source is the stand-in of the Windows build of the tests (as
// lame.exe, oggenc.exe and flac.exe); what a system does in its own way is
// in fake_encoder_system.h.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "encoder_args.h"
#include "fake_encoder_system.h"
#include "support/core/platform.h"

namespace {

std::string escape(const std::string& arg) {
  std::string out;
  for (char c : arg) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string oggencDefaultOutput(const std::string& input) {
  const size_t slash = input.rfind('/');
  const size_t dot = input.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? input.substr(0, dot) : input) + ".ogg";
}

// What it reads: standard input once, when named "-"; else the file as it
// stands at the time.
std::string standardInput;
std::string contentOf(const std::string& input) {
  if (input == "-") return standardInput;
  return input.empty() ? "" : readFile(input);
}

void sleepMilliseconds(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Appends one call record under the lock of the log (encoders of parallel
// jobs record at once) and returns its number, from 1.
int record(const std::string& dir, const std::vector<std::string>& all, const std::string& input) {
  const std::string log = dir + "/calls.log";
  const std::string lockPath = dir + "/calls.lock";
  int lock = -1;
  for (platform::LockResult taken; (taken = platform::takeLock(lockPath, lock)) != platform::LockResult::Taken;) {
    if (taken == platform::LockResult::Unavailable) return 0;
    sleepMilliseconds(1);
  }
  const std::string before = readFile(log);
  int number = 1;
  for (char c : before) number += c == '\n';
  std::string line;
  for (size_t i = 0; i < all.size(); ++i) line += (i ? "\t" : "") + escape(all[i]);
  line += '\n';
  std::ofstream(dir + "/input-" + std::to_string(number), std::ios::binary) << contentOf(input);
  if (!(std::ofstream(log, std::ios::binary | std::ios::app) << line)) std::perror("fake encoder log");
  platform::releaseLock(lock, lockPath);
  return number;
}

// The name it was started under, without its folder or ".exe".
std::string encoderName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

bool calledAt(const char* variable, int number) {
  const char* at = std::getenv(variable);
  return at && number > 0 && std::atoi(at) == number;
}

// The marker appears whole: written under another name, then renamed.
void hold(const std::string& dir) {
  const std::string marker = dir + "/held";
  std::ofstream(marker + ".part") << platform::processId() << '\n';
  std::rename((marker + ".part").c_str(), marker.c_str());
  while (!isRegularFile(dir + "/release")) sleepMilliseconds(1);
}

void truncateAsAsked() {
  const std::string request = std::getenv("FAKE_ENCODER_TRUNCATE") ? std::getenv("FAKE_ENCODER_TRUNCATE") : "";
  const size_t colon = request.rfind(':');
  std::error_code error;
  if (colon != std::string::npos) {
    std::filesystem::resize_file(request.substr(0, colon), std::strtoull(request.c_str() + colon + 1, nullptr, 10),
                                 error);
  }
  if (colon == std::string::npos || error) std::fprintf(stderr, "fake encoder truncate: %s\n", error.message().c_str());
}

// The probe: one unbuffered write, so that it lands whole between the
// tool's writes.
void probe() {
  const char* terminal = std::getenv("FAKE_ENCODER_PROBE");
  if (!terminal) return;
  FILE* out = std::fopen(terminal, "wb");
  if (!out) return;
  std::setvbuf(out, nullptr, _IONBF, 0);
  static const char kProbe[] = "\x1b]9;probe\x07";
  if (std::fwrite(kProbe, 1, sizeof kProbe - 1, out) != sizeof kProbe - 1) std::perror("fake encoder probe");
  std::fclose(out);
}

}  // namespace

int run(int argc, char** argv);

int main(int argc, char** argv) {
  probe();
  const int status = run(argc, argv);
  probe();
  return status;
}

int run(int argc, char** argv) {
  const std::string name = encoderName(argv[0]);
  std::vector<std::string> all(argv, argv + argc);
  all[0] = name;
  const std::vector<std::string> args(all.begin() + 1, all.end());
  std::string output = outputOf(name, args);
  const bool fromStandardInput = std::find(args.begin(), args.end(), "-") != args.end();
  const std::string input = fromStandardInput ? "-" : inputOf(args, output);
  if (fromStandardInput) standardInput.assign(std::istreambuf_iterator<char>(std::cin), {});
  if (name == "oggenc" && output.empty() && !input.empty()) output = oggencDefaultOutput(input);

  int number = 0;
  const char* dir = std::getenv("FAKE_ENCODER_LOG_DIR");
  if (dir) number = record(dir, all, input);
  if (calledAt("FAKE_ENCODER_TRUNCATE_AT", number)) truncateAsAsked();
  if (calledAt("FAKE_ENCODER_KILL_AT", number)) endAsKilled();
  if (dir && calledAt("FAKE_ENCODER_HOLD_AT", number)) hold(dir);
  if (const char* ms = std::getenv("FAKE_ENCODER_SLEEP_MAX_MS")) {
    std::random_device seed;
    sleepMilliseconds(seed() % (std::atoi(ms) + 1));
  }
  if (const char* doomed = std::getenv("FAKE_ENCODER_REMOVE")) std::remove(doomed);
  const char* crowd = std::getenv("FAKE_ENCODER_CROWD");
  if (crowd && calledAt("FAKE_ENCODER_CROWD_AT", number - 1)) std::remove(crowd);
  const char* failAt = std::getenv("FAKE_ENCODER_FAIL_AT");
  const char* failOn = std::getenv("FAKE_ENCODER_FAIL_ON");
  const std::string content = contentOf(input);
  if (std::getenv("FAKE_ENCODER_FAIL") || (failAt && std::atoi(failAt) == number) ||
      (failOn && content.find(failOn) != std::string::npos)) {
    std::fprintf(stderr, "fake %s: failing as asked\n", name.c_str());
    return 1;
  }
  if (output.empty()) {
    std::fprintf(stderr, "fake %s: no output file named\n", name.c_str());
    return 1;
  }
  if (name == "flac" && isRegularFile(output)) {
    std::fprintf(stderr, "fake flac: output file %s exists\n", output.c_str());
    return 1;
  }
  if (std::getenv("FAKE_ENCODER_PARTIAL")) {
    std::ofstream(output, std::ios::binary) << name << '(';
    std::fprintf(stderr, "fake %s: breaking off as asked\n", name.c_str());
    return 1;
  }
  if (!std::getenv("FAKE_ENCODER_NO_OUTPUT")) {
    std::ofstream(output, std::ios::binary) << name << '(' << content << ')';
  }
  if (crowd && calledAt("FAKE_ENCODER_CROWD_AT", number)) crowdFileSystem(crowd);
  if (std::getenv("FAKE_ENCODER_FILL")) {
    FILE* out = std::fopen(output.c_str(), "ab");
    const std::string filler(65536, 'f');
    while (out && std::fwrite(filler.data(), 1, filler.size(), out) == filler.size() && std::fflush(out) == 0) {
    }
    if (out) std::fclose(out);
  }
  if (std::getenv("FAKE_ENCODER_QUIET")) return 0;
  if (std::getenv("FAKE_ENCODER_ECHO")) {
    unsigned sum = 0;
    for (const char c : content) sum = sum * 31 + static_cast<unsigned char>(c);
    std::printf("fake %s: %zu bytes in, sum %08x\n", name.c_str(), content.size(), sum);
    std::fprintf(stderr, "fake %s: %zu bytes out\n", name.c_str(), content.size() + name.size() + 2);
    return 0;
  }
  std::printf("fake %s: %s -> %s\n", name.c_str(), input.c_str(), output.c_str());
  return 0;
}
