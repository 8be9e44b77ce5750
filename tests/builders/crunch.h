// Builds crunched files: token streams written by hand, and a small greedy
// cruncher. The stream is read backwards from the end of the file and fills
// the output from its last byte towards its first, so tokens are given in
// that order: the first token makes the last bytes of the output.
//
// Tokens (bits in stream order; a value of k bits is written most
// significant bit first):
//   0 0 n:3             literal run of n + 1 bytes
//   0 1 d:8             copy of 2 bytes from distance d
//   1 0 0 d:9           copy of 3 bytes
//   1 0 1 d:10          copy of 4 bytes
//   1 1 0 n:8 d:12      copy of n + 1 bytes
//   1 1 1 n:8           literal run of n + 9 bytes
// A literal run's bytes come last byte first. A copy fills out[i] from
// out[i + d] for each byte, going down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

class CrunchStream {
 public:
  // k bits of value, most significant first.
  CrunchStream& bits(uint32_t value, int k) {
    for (int i = k - 1; i >= 0; --i) bits_.push_back((value >> i) & 1u);
    return *this;
  }

  // A literal run of 1 to 8 bytes (short form) or 9 to 264 bytes (long
  // form); `run` is in output order.
  CrunchStream& literal(const std::string& run) {
    const uint32_t n = static_cast<uint32_t>(run.size());
    if (n <= 8) {
      bits(0, 2).bits(n - 1, 3);
    } else {
      bits(7, 3).bits(n - 9, 8);
    }
    for (size_t i = run.size(); i-- > 0;) bits(static_cast<uint8_t>(run[i]), 8);
    return *this;
  }

  CrunchStream& copy2(uint32_t distance) { return bits(1, 2).bits(distance, 8); }
  CrunchStream& copy3(uint32_t distance) { return bits(4, 3).bits(distance, 9); }
  CrunchStream& copy4(uint32_t distance) { return bits(5, 3).bits(distance, 10); }
  CrunchStream& longCopy(uint32_t count, uint32_t distance) { return bits(6, 3).bits(count - 1, 8).bits(distance, 12); }

  size_t bitCount() const { return bits_.size(); }

  // The crunched file for an unpacked length: the bit words, then the first
  // word with its end marker above the stream's first bits, then the length.
  // The first word takes the bits that do not fill whole words.
  std::string file(uint32_t unpackedLength) const {
    const size_t head = bits_.size() % 32;
    const size_t words = bits_.size() / 32;
    uint32_t first = 1u << head;
    for (size_t i = 0; i < head; ++i) first |= uint32_t{bits_[i]} << i;
    ByteWriter w;
    for (size_t k = words; k >= 1; --k) {
      uint32_t word = 0;
      for (size_t i = 0; i < 32; ++i) word |= uint32_t{bits_[head + 32 * (k - 1) + i]} << i;
      w.u32be(word);
    }
    w.u32be(first).u32be(unpackedLength);
    return w;
  }

 private:
  std::vector<bool> bits_;
};

// One token the cruncher chose, for checking which forms a test reached.
struct CrunchToken {
  enum Kind { Literal, LongLiteral, Copy2, Copy3, Copy4, LongCopy } kind;
  uint32_t count;
  uint32_t distance;  // 0 for literal runs
};

// Greedy cruncher: at each point the longest copy found within the window
// (a 2-byte hash chain, `chainLimit` candidates at most), else a literal
// byte; literal bytes are gathered into the longest runs the format allows.
inline std::string crunch(const std::string& data, std::vector<CrunchToken>* tokens = nullptr,
                          size_t chainLimit = 4096) {
  constexpr uint32_t kWindow = 4096;  // distances 1..4095
  const uint32_t length = static_cast<uint32_t>(data.size());
  const auto byte = [&](uint32_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(data[i])); };
  CrunchStream stream;
  const auto note = [&](CrunchToken::Kind kind, uint32_t count, uint32_t distance) {
    if (tokens) tokens->push_back({kind, count, distance});
  };

  // Literal bytes not yet written: data[q, pendingTop).
  uint32_t pendingTop = length;
  const auto flushLiterals = [&](uint32_t q) {
    while (pendingTop > q) {
      const uint32_t left = pendingTop - q;
      const uint32_t run = left >= 9 ? std::min<uint32_t>(left, 264) : left;
      stream.literal(data.substr(pendingTop - run, run));
      note(run >= 9 ? CrunchToken::LongLiteral : CrunchToken::Literal, run, 0);
      pendingTop -= run;
    }
  };

  // Chains of positions j >= 1 keyed by the pair (data[j-1], data[j]). The
  // head is the lowest j inserted, so a chain walks to larger distances; a
  // ring of one window is enough, as a walk stops at the window's end.
  std::vector<int64_t> head(65536, -1);
  std::vector<int64_t> previous(kWindow, -1);
  const auto key = [&](uint32_t j) { return byte(j - 1) << 8 | byte(j); };
  uint32_t inserted = length;  // positions >= inserted are in the chains
  const auto insertDownTo = [&](uint32_t q) {
    for (; inserted > q; --inserted) {
      const uint32_t j = inserted - 1;
      if (j == 0) continue;
      previous[j % kWindow] = head[key(j)];
      head[key(j)] = j;
    }
  };

  uint32_t q = length;  // data[q, length) is covered
  while (q > 0) {
    insertDownTo(q);
    uint32_t count = 0;
    uint32_t distance = 0;
    if (q >= 2) {
      const uint32_t most = std::min<uint32_t>(256, q);
      size_t steps = 0;
      for (int64_t j = head[key(q - 1)]; j >= 0 && steps < chainLimit; j = previous[j % kWindow], ++steps) {
        const uint32_t d = static_cast<uint32_t>(j) - (q - 1);
        if (d >= kWindow) break;
        uint32_t c = 0;
        while (c < most && byte(q - 1 - c) == byte(q - 1 - c + d)) ++c;
        if (c > count) {
          count = c;
          distance = d;
          if (c == most) break;
        }
      }
    }
    const bool shortForm =
        (count == 2 && distance <= 255) || (count == 3 && distance <= 511) || (count == 4 && distance <= 1023);
    if (count >= 5 || (count >= 3 && !shortForm)) {
      flushLiterals(q);
      stream.longCopy(count, distance);
      note(CrunchToken::LongCopy, count, distance);
    } else if (shortForm) {
      flushLiterals(q);
      if (count == 2) stream.copy2(distance);
      if (count == 3) stream.copy3(distance);
      if (count == 4) stream.copy4(distance);
      note(count == 2 ? CrunchToken::Copy2 : count == 3 ? CrunchToken::Copy3 : CrunchToken::Copy4, count, distance);
    } else {
      count = 1;  // stays pending as a literal byte
    }
    q -= count;
    if (count > 1) pendingTop = q;
  }
  flushLiterals(0);
  return stream.file(length);
}
