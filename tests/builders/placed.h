// Builds a file image from pieces placed at given offsets, zero bytes
// between them.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline std::string placed(const std::vector<std::pair<size_t, std::string>>& pieces) {
  std::string bytes;
  for (const auto& [offset, data] : pieces) {
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size());
    bytes.replace(offset, data.size(), data);
  }
  return bytes;
}
