// A file as the recognisers see it: opened once, its first bytes read at
// once, and further bytes read only where a recogniser asks for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/byte_reader.h"
#include "support/core/input_file.h"

class Probe {
 public:
  // The bytes read at once, enough for every signature and most tables.
  static constexpr uint64_t kHeadSize = 4096;

  // Opens `path` (never waiting); ok() is false for anything that is not a
  // readable regular file.
  explicit Probe(const std::string& path);

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  // The folder the file lies in ("." for a bare name) and its own name.
  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }
  uint64_t size() const { return size_; }
  // The first kHeadSize bytes, or all of a shorter file.
  ByteReader head() const { return ByteReader(head_); }

  // Reads `length` bytes at `offset`. False when they do not lie inside
  // the file or cannot be read.
  bool read(uint64_t offset, uint64_t length, std::vector<uint8_t>& into) const;
  // Calls `take` with the file's bytes from `offset` on, in pieces, up to
  // `length` bytes. False when they do not lie inside the file or cannot be read.
  template <class Take>
  bool readPieces(uint64_t offset, uint64_t length, Take take) const {
    std::vector<uint8_t> piece;
    for (uint64_t done = 0; done < length;) {
      const uint64_t n = length - done < kPiece ? length - done : kPiece;
      if (!read(offset + done, n, piece)) return false;
      take(piece.data(), piece.size());
      done += n;
    }
    return true;
  }

  // The path of a file of the same folder.
  std::string besides(const std::string& name) const;

 private:
  static constexpr uint64_t kPiece = 1 << 16;

  InputFile file_;
  std::string path_;
  std::string folder_;
  std::string name_;
  uint64_t size_ = 0;
  std::vector<uint8_t> head_;
  bool ok_ = false;
};
