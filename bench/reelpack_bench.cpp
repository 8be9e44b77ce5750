// Benchmark of reelpack --jobs: wall time and peak memory of whole runs on
// animations of 64 KiB frame objects, at one job and at several, as medians
// of three rounds that take every job count in turn; each run's output is
// compared with that of one job. compress2 at level 9 alone on the same
// frame objects is the measure of one job's work.
//
// reelpack_bench <reelpack binary> <scratch dir> [frame counts ...]
//
// The peak memory of a child counts what its parent held when it forked, so
// every run is started by a fresh, small process of this program:
// reelpack_bench --measure <program> <arguments ...> runs the program with
// its output discarded and prints its wall time, peak memory and status.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kObjectSize = 64 * 1024;
constexpr int kRounds = 3;

void be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
void le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// A frame object like a picture: smooth bands that move with the frame, and
// noise in the low bits, so that deflate has real work at level 9.
std::string frameObject(uint32_t frame) {
  std::string bytes(kObjectSize, '\0');
  uint32_t seed = frame * 2654435761u + 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    const size_t x = i % 320;
    const size_t y = i / 320;
    bytes[i] = static_cast<char>(((x + 2 * y + frame) / 16) * 8 + ((seed >> 16) & 3));
  }
  return bytes;
}

void writeAnimation(const std::string& path, uint32_t frameCount) {
  std::ofstream out(path, std::ios::binary);
  std::string header = "ANIM";
  be32(header, 0);
  header += "AHDR";
  be32(header, 6);
  header += std::string("\0\0", 2);
  le16(header, frameCount);
  header += std::string("\0\0", 2);
  out << header;
  for (uint32_t f = 0; f < frameCount; ++f) {
    std::string frame = "FRME";
    be32(frame, static_cast<uint32_t>(8 + kObjectSize));
    frame += "FOBJ";
    be32(frame, static_cast<uint32_t>(kObjectSize));
    out << frame << frameObject(f);
  }
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double compressAlone(uint32_t frameCount) {
  std::vector<unsigned char> packed(kObjectSize + kObjectSize / 9 + 100);
  std::chrono::steady_clock::duration total{};
  for (uint32_t f = 0; f < frameCount; ++f) {
    const std::string object = frameObject(f);
    uLongf length = packed.size();
    const auto start = std::chrono::steady_clock::now();
    compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(object.data()), object.size(), 9);
    total += std::chrono::steady_clock::now() - start;
  }
  return seconds(total);
}

uLong fileCrc(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  uLong crc = crc32(0, nullptr, 0);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(in.gcount()));
  }
  return crc;
}

// The --measure mode.
int measure(char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::printf("%f %ld %d\n", seconds(std::chrono::steady_clock::now() - start), usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}

struct Run {
  double wall = 0;
  long peakKiB = 0;
  bool ok = false;
};

Run runReelpack(const std::string& self, const std::string& tool, const std::string& dir, int jobs) {
  std::filesystem::remove_all(dir + "/out");
  std::filesystem::create_directories(dir + "/out");
  std::fflush(stdout);
  const std::string count = std::to_string(jobs);
  const std::string in = dir + "/in";
  const std::string out = dir + "/out";
  int report[2];
  if (pipe(report) != 0) return Run{};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(report[1], 1);
    close(report[0]);
    close(report[1]);
    execl(self.c_str(), self.c_str(), "--measure", tool.c_str(), "--jobs", count.c_str(), "a.san", in.c_str(),
          out.c_str(), nullptr);
    _exit(127);
  }
  close(report[1]);
  char text[128] = {};
  const ssize_t got = read(report[0], text, sizeof text - 1);
  close(report[0]);
  waitpid(pid, nullptr, 0);
  Run run;
  int status = -1;
  if (got > 0 && std::sscanf(text, "%lf %ld %d", &run.wall, &run.peakKiB, &status) == 3) run.ok = status == 0;
  return run;
}

template <typename Value>
Value median(std::vector<Value> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--measure") return measure(argv + 2);
  if (argc < 3) {
    std::fprintf(stderr, "usage: reelpack_bench <reelpack binary> <scratch dir> [frame counts ...]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const std::string dir = argv[2];
  std::vector<uint32_t> frameCounts;
  for (int i = 3; i < argc; ++i) frameCounts.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (frameCounts.empty()) frameCounts = {500, 4000};
  std::vector<int> jobCounts = {1, 2, 4, 8};
  if (std::find(jobCounts.begin(), jobCounts.end(), processors()) == jobCounts.end()) {
    jobCounts.push_back(processors());
    std::sort(jobCounts.begin(), jobCounts.end());
  }

  std::printf("%u processors; medians of %d rounds; frame objects of %zu KiB\n", processors(), kRounds,
              kObjectSize / 1024);
  std::printf("%8s %6s %10s %9s %10s %10s %6s\n", "frames", "jobs", "seconds", "speed-up", "peak KiB", "bound KiB",
              "same");
  for (const uint32_t frames : frameCounts) {
    std::filesystem::remove_all(dir + "/in");
    std::filesystem::create_directories(dir + "/in");
    writeAnimation(dir + "/in/a.san", frames);
    std::vector<std::vector<Run>> runs(jobCounts.size());
    std::vector<bool> same(jobCounts.size(), true);
    uLong expected = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (size_t j = 0; j < jobCounts.size(); ++j) {
        runs[j].push_back(runReelpack("/proc/self/exe", tool, dir, jobCounts[j]));
        const uLong output = fileCrc(dir + "/out/a.san");
        if (round == 0 && j == 0) expected = output;
        same[j] = same[j] && runs[j].back().ok && output == expected;
      }
    }
    double one = 0;
    for (size_t j = 0; j < jobCounts.size(); ++j) {
      std::vector<double> walls;
      std::vector<long> peaks;
      for (const Run& r : runs[j]) walls.push_back(r.wall), peaks.push_back(r.peakKiB);
      const double wall = median(walls);
      if (j == 0) one = wall;
      const size_t bound = 16 * 1024 + 4 * static_cast<size_t>(jobCounts[j]) * kObjectSize / 1024;
      std::printf("%8u %6d %10.2f %9.2f %10ld %10zu %6s\n", frames, jobCounts[j], wall, one / wall, median(peaks),
                  bound, same[j] ? "yes" : "NO");
      std::fflush(stdout);
    }
    std::printf("%8u %6s %10.2f   (compress2 at level 9 alone, one thread)\n", frames, "-", compressAlone(frames));
  }
  std::filesystem::remove_all(dir + "/in");
  std::filesystem::remove_all(dir + "/out");
  return 0;
}
