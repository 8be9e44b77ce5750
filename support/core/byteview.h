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
  uint16_t u16le(uint64_t offset) const {
    const uint8_t* p = at(offset, 2);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  uint16_t u16be(uint64_t offset) const {
    const uint8_t* p = at(offset, 2);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  uint32_t u32le(uint64_t offset) const {
    const uint8_t* p = at(offset, 4);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  uint32_t u32be(uint64_t offset) const {
    const uint8_t* p = at(offset, 4);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  }

  // The sub-range [offset, offset + length); it can only shrink.
  ByteView sub(uint64_t offset, uint64_t length) const {
    return ByteView(at(offset, length), static_cast<size_t>(length));
  }

 private:
  const uint8_t* at(uint64_t offset, uint64_t length) const;

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
