// A read-only view of bytes in memory whose every access is bounds-checked.
//
// Offsets and lengths are 64-bit and compared against the bytes remaining,
// so no sum of values read from a file can wrap around. An access outside the
// view ends the run through failedCheck; callers that have a message of their
// own test contains() first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/core/byte_order.h"

class ByteView {
 public:
  ByteView() = default;
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteView(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // True when [offset, offset + length) lies inside the view.
  bool contains(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  uint8_t u8(uint64_t offset) const { return at(offset, 1)[0]; }
  uint16_t u16le(uint64_t offset) const { return static_cast<uint16_t>(loadLE(at(offset, 2), 2)); }
  uint16_t u16be(uint64_t offset) const { return static_cast<uint16_t>(loadBE(at(offset, 2), 2)); }
  uint32_t u32le(uint64_t offset) const { return loadLE(at(offset, 4), 4); }
  uint32_t u32be(uint64_t offset) const { return loadBE(at(offset, 4), 4); }

  // The sub-range [offset, offset + length); it can only shrink.
  ByteView sub(uint64_t offset, uint64_t length) const {
    return ByteView(at(offset, length), static_cast<size_t>(length));
  }

 private:
  const uint8_t* at(uint64_t offset, uint64_t length) const;

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
