// What the resource helpers' writers put on disk in the plain form: the
// cases that resource_io_test checks as they are and romrip_modules_test
// checks complemented.
#pragma once

#include <cstdio>
#include <string>

#include "support/resource/resource_io.h"

struct ResourceWrite {
  const char* name;
  void (*write)(FILE*);
  std::string plain;
};

inline const ResourceWrite kResourceWrites[] = {
    {"word 0x4F52", [](FILE* f) { write_word(f, 0x4F52); }, "RO"},
    {"word 0x4643", [](FILE* f) { write_word(f, 0x4643); }, "CF"},
    {"dword 508", [](FILE* f) { write_dword(f, 508); }, std::string("\xFC\x01\x00\x00", 4)},
    {"byte 0", [](FILE* f) { write_byte(f, 0); }, std::string(1, '\0')},
    {"byte keeps the low 8 bits", [](FILE* f) { write_byte(f, 0x1A5); }, "\xA5"},
    {"word keeps the low 16 bits", [](FILE* f) { write_word(f, 0x12345678); }, "\x78\x56"},
};
