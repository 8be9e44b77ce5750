// A read-only view of bytes in memory whose every access is bounds-checked.
#include "support/core/byteview.h"

#include "support/core/diagnostics.h"

const uint8_t* ByteView::at(uint64_t offset, uint64_t length) const {
  if (!contains(offset, length)) {
    fatalError("failed check: %llu bytes at offset %llu inside a buffer of %zu bytes",
               static_cast<unsigned long long>(length), static_cast<unsigned long long>(offset), size_);
  }
  return data_ + offset;
}
