// Writes a large archive (.PAK) or Mac data file with many members of
// varied sizes, for timing the extractors against a plain copy.
// Usage: make_containers pak|mac <output> <total bytes> <members>
//        make_containers touch <members>   (empty member files, for the cost
//                                           of creating them alone)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shared by memberSizes and writeRandomBytes, so the order of calls fixes the output: the same
// arguments give the same container on every run. It must not be zero, because the shifts and xors
// of nextRandom would then return zero for ever.
uint64_t state = 0x9E3779B97F4A7C15ull;
uint64_t nextRandom() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

void put32le(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void put32be(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}

// Member sizes between 1 and twice the mean, summing to `total`.
std::vector<uint32_t> memberSizes(uint64_t total, uint32_t count) {
  std::vector<uint32_t> sizes(count);
  uint64_t sum = 0;
  const uint64_t mean = total / count;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    sizes[i] = static_cast<uint32_t>(1 + nextRandom() % (2 * mean - 1));
    // A draw that would leave less than one byte for each later member becomes 1. With 10 bytes
    // for 3 members the mean is 3 and draws run from 1 to 5; after 5 and 5 the sum 10 passes the
    // limit of 9, so the second size becomes 1 and the last gets 4.
    if (sum + sizes[i] > total - (count - i - 1)) sizes[i] = 1;
    sum += sizes[i];
  }
  // The last member takes the remainder, which makes the sum exact but can exceed the range of the
  // draws: after 1 and 1 out of 10 it gets 8.
  sizes[count - 1] = static_cast<uint32_t>(total - sum);
  return sizes;
}

void writeRandomBytes(FILE* out, uint64_t count) {
  std::vector<uint64_t> block(8192);
  while (count > 0) {
    for (uint64_t& word : block) word = nextRandom();
    // The block is refilled whole each time, but the last piece is cut to the bytes still owed.
    const size_t piece = static_cast<size_t>(count < sizeof(uint64_t) * block.size() ? count : sizeof(uint64_t) * block.size());
    std::fwrite(block.data(), 1, piece, out);
    count -= piece;
  }
}

std::string memberName(uint32_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "MEMBER%05u.DAT", i);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "touch") == 0) {
    const uint32_t count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    for (uint32_t i = 0; i < count; ++i) {
      FILE* out = std::fopen(memberName(i).c_str(), "wb");
      if (!out || std::fclose(out) != 0) return 1;
    }
    return 0;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_containers pak|mac <output> <total bytes> <members>\n");
    return 2;
  }
  const bool pak = std::strcmp(argv[1], "pak") == 0;
  const uint64_t total = std::strtoull(argv[3], nullptr, 10);
  const uint32_t count = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  const std::vector<uint32_t> sizes = memberSizes(total, count);
  FILE* out = std::fopen(argv[2], "wb");
  if (!out || count == 0) return 1;

  std::string head;
  if (pak) {
    uint64_t tableSize = 4 + 1;
    // The 5 bytes above are the first offset and the empty name that ends the table. Each member
    // adds its name, a zero byte and an offset; the name is measured because numbers above 99999
    // make it longer.
    for (uint32_t i = 0; i < count; ++i) tableSize += memberName(i).size() + 1 + 4;
    uint32_t offset = static_cast<uint32_t>(tableSize);
    put32le(head, offset);
    for (uint32_t i = 0; i < count; ++i) {
      head += memberName(i);
      head += '\0';
      offset += sizes[i];
      // The offset after a name is where that member ends and the next starts. Two members of 100
      // and 50 bytes give a 45-byte table and the offsets 45, 145 and 195, the last being the file
      // size.
      put32le(head, offset);
    }
    head += '\0';
  } else {
    // Header, then the records, then the data.
    put32be(head, 8);
    put32be(head, 40 * count);
    uint32_t offset = 8 + 40 * count;
    for (uint32_t i = 0; i < count; ++i) {
      put32be(head, offset);
      put32be(head, sizes[i]);
      std::string name = memberName(i);
      // Zero padding to 32 bytes keeps each record at the 40 bytes counted above.
      name.resize(32, '\0');
      head += name;
      offset += sizes[i];
    }
  }
  std::fwrite(head.data(), 1, head.size(), out);
  writeRandomBytes(out, total);
  return std::fclose(out) == 0 ? 0 : 1;
}
