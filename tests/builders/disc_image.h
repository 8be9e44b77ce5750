// Pieces of a CD track image of resources and of the room files made from
// it: resources with their 5-byte header, room chunks, output blocks.
#pragma once

#include <cstdint>
#include <string>

#include "bytes.h"

// A resource: its length L (header included, 16-bit), a byte, the tag, a
// byte, the body. `length` overrides L.
inline std::string discResource(uint8_t tag, const std::string& body, int length = -1) {
  const uint32_t l = length < 0 ? static_cast<uint32_t>(body.size() + 5) : static_cast<uint32_t>(length);
  return ByteWriter().u16le(l).u8(0xAA).u8(tag).u8(0xBB).raw(body);
}

// A room chunk: its size (3-byte header included), its type, its data.
inline std::string roomChunk(uint8_t type, const std::string& data) {
  return ByteWriter().u16le(static_cast<uint32_t>(data.size() + 3)).u8(type).raw(data);
}

// A "BX" chunk (type 9), with the two header bytes more that it has.
inline std::string boxChunk(const std::string& data) {
  return ByteWriter().u16le(static_cast<uint32_t>(data.size() + 5)).u8(9).raw("zz").raw(data);
}

const char kRoomEndMark[] = "\xFF\xFF";

// A room resource: tag 0x01, the chunks and the end mark.
inline std::string roomResource(const std::string& chunks) { return discResource(0x01, chunks + kRoomEndMark); }

// The data of an "EN" chunk that makes a room of the given chunks exactly
// `length` bytes long.
inline std::string fillerData(uint16_t length, const std::string& chunks) {
  const size_t data = length - 5 - 2 - 3 - chunks.size();
  std::string bytes(data, '\0');
  for (size_t i = 0; i < data; ++i) bytes[i] = static_cast<char>(i * 13 + 1);
  return bytes;
}

// An output block: its size (6-byte header included), two tag letters, body.
inline std::string lflBlock(const char* tag, const std::string& body) {
  return ByteWriter().u32le(static_cast<uint32_t>(body.size() + 6)).raw(tag).raw(body);
}
