// Benchmark of reelpack: the whole run against compress2 at level 9 on the
// same frame objects alone, and the run's peak memory for animations of
// several lengths, with and without a sound track.
//
// reelpack_bench <reelpack binary> <scratch dir>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kObjectSize = 64 * 1024;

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

std::string chunk(const char* tag, const std::string& body) {
  std::string out(tag, 4);
  be32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() & 1) out += '\0';
  return out;
}

// One "PSAD" chunk of a 440 Hz tone a tenth of a second long (8-bit mono).
std::string toneChunk(uint32_t frame, uint32_t frameCount) {
  std::string body;
  le16(body, 1);
  le16(body, frame);
  le16(body, frameCount);
  le16(body, 0);
  body += static_cast<char>(200);
  body += '\0';
  if (frame == 0) {
    body += "SAUD";
    be32(body, 0);
    body += "STRK";
    be32(body, 0);
    body += "SDAT";
    be32(body, 0);
  }
  for (uint32_t k = 2205 * frame; k < 2205 * (frame + 1); ++k) {
    body += static_cast<char>(128 + static_cast<int>(90 * std::sin(2 * M_PI * 440 * k / 22050.0)));
  }
  return chunk("PSAD", body);
}

void writeAnimation(const std::string& path, uint32_t frameCount, bool withTrack) {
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
    std::string body = chunk("FOBJ", frameObject(f));
    if (withTrack) body += toneChunk(f, frameCount);
    std::string frame = "FRME";
    be32(frame, static_cast<uint32_t>(body.size()));
    out << frame << body;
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

struct Run {
  double wall;
  long peakKiB;
  int status;
};

Run runReelpack(const std::string& tool, const std::string& dir) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(tool.c_str(), "reelpack", "a.san", (dir + "/in").c_str(), (dir + "/out").c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return Run{seconds(std::chrono::steady_clock::now() - start), usage.ru_maxrss,
             WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reelpack_bench <reelpack binary> <scratch dir>\n");
    return 2;
  }
  const std::string tool = argv[1];
  const std::string dir = argv[2];
  namespace fs = std::filesystem;

  std::printf("%-28s %10s %12s %8s %12s\n", "animation", "reelpack s", "compress2 s", "ratio", "peak KiB");
  struct Case {
    uint32_t frames;
    bool track;
  };
  for (const Case c : {Case{500, false}, Case{2000, false}, Case{2000, true}, Case{8000, false}}) {
    fs::remove_all(dir + "/in");
    fs::remove_all(dir + "/out");
    fs::create_directories(dir + "/in");
    fs::create_directories(dir + "/out");
    writeAnimation(dir + "/in/a.san", c.frames, c.track);
    const Run run = runReelpack(tool, dir);
    const double alone = compressAlone(c.frames);
    char name[64];
    std::snprintf(name, sizeof name, "%u frames%s", c.frames, c.track ? " + sound track" : "");
    std::printf("%-28s %10.2f %12.2f %8.3f %12ld%s\n", name, run.wall, alone, run.wall / alone, run.peakKiB,
                run.status == 0 ? "" : "  (reelpack failed)");
    std::fflush(stdout);
  }
  std::printf("frame object: %zu KiB; memory bound: 16 MiB + one frame object = %zu KiB\n", kObjectSize / 1024,
              16 * 1024 + kObjectSize / 1024);
  fs::remove_all(dir + "/in");
  fs::remove_all(dir + "/out");
  return 0;
}
