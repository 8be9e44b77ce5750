// Benchmark of uncrunch: the unpacking rate of the decoder in memory and of
// the whole tool (read, unpack, write), against memcpy of the same size.
//
// uncrunch_bench <uncrunch program> <scratch dir> [MiB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crunch.h"
#include "decrunch.h"
#include "support/jobs/process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of a few runs, in seconds.
double bestTime(const std::function<void()>& work, int runs = 5) {
  // Interference from the rest of the system can only lengthen a run, so the shortest one is kept;
  // the huge starting value loses to the first real measurement.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// The fixed seed gives the same bytes on every run. Only whole 8-byte words are filled, so with n
// = 20 the last 4 bytes stay zero.
std::string randomData(size_t n) {
  std::mt19937_64 gen(1);
  std::string s(n, '\0');
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t v = gen();
    std::memcpy(&s[i], &v, 8);
  }
  return s;
}

// Words of a small vocabulary: mostly copies of 3 to 20 bytes, a few literals.
std::string textData(size_t n) {
  const char* words[] = {"the ",   "door ", "is ",   "locked", ". ",     "You ",  "open ", "chest ", "\n",
                         "guard ", "key ",  "sees ", "a ",     "lamp, ", "dark ", "room ", "north", "west "};
  std::mt19937 gen(2);
  std::string s;
  // The loop can overshoot n by at most 6 bytes (a 6-letter word and one capital after n - 1), so
  // the string never reallocates.
  s.reserve(n + 16);
  while (s.size() < n) {
    s += words[gen() % 18];
    // About one word in 16 is followed by a random capital, which breaks up the repeats.
    if (gen() % 16 == 0) s += static_cast<char>('A' + gen() % 26);
  }
  s.resize(n);
  return s;
}

// A tile map: long runs, mostly 256-byte copies.
std::string tileData(size_t n) {
  std::string s(n, '\0');
  // The first 4096 bytes of every 32768 are all 1; elsewhere only each 64th byte is, so byte 4096
  // is 1 and 4097 is 0.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i / 4096) % 8 == 0 || i % 64 == 0 ? 1 : 0);
  return s;
}

// The temporary stream closes at the end of the statement, so the file is complete before the tool
// is started on it.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: uncrunch_bench <uncrunch program> <scratch dir> [MiB]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const std::string dir = argv[2];
  const size_t mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 64;
  const size_t size = mib << 20;
  const double mibs = static_cast<double>(mib);

  // Filling both buffers touches their pages beforehand, which keeps page faults out of the memcpy
  // time.
  std::vector<uint8_t> from(size, 1);
  std::vector<uint8_t> to(size, 2);
  const double copySeconds = bestTime([&] { std::memcpy(to.data(), from.data(), size); });
  std::printf("memcpy of %zu MiB: %.0f MiB/s\n\n", mib, mibs / copySeconds);
  std::printf("%-8s %10s %14s %12s %14s\n", "data", "packed", "decoder MiB/s", "x memcpy", "tool MiB/s");

  struct Kind {
    const char* name;
    std::string (*make)(size_t);
  };
  for (const Kind& kind : {Kind{"random", randomData}, Kind{"text", textData}, Kind{"tiles", tileData}}) {
    const std::string data = kind.make(size);
    const std::string packed = crunch(data, nullptr, 16);
    const ByteReader view(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    bool ok = true;
    // A failed run keeps ok false, and the runs after it skip decoding.
    const double decodeSeconds = bestTime([&] { ok = ok && decrunch(view, out.get()); });
    if (!ok || std::memcmp(out.get(), data.data(), size) != 0) {
      std::fprintf(stderr, "%s: the decoder did not give back the data\n", kind.name);
      return 1;
    }

    const std::string path = dir + "/" + kind.name + ".pak";
    writeFile(path, packed);
    int status = 0;
    // Any failing run leaves status at 1. The time includes starting the process.
    const double toolSeconds = bestTime([&] { status |= runProgram({tool, path}).succeeded() ? 0 : 1; }, 3);
    if (status != 0) {
      std::fprintf(stderr, "%s: uncrunch failed\n", kind.name);
      return 1;
    }
    // Both times are for the same size, so a decode of 0.02 s against a copy of 0.01 s prints
    // 0.50.
    std::printf("%-8s %9.1f%% %14.0f %12.2f %14.0f\n", kind.name, 100.0 * packed.size() / size, mibs / decodeSeconds,
                copySeconds / decodeSeconds, mibs / toolSeconds);
    std::remove(path.c_str());
    std::remove((path + ".out").c_str());
  }
  return 0;
}
