// Small sample game files for the demo, one maker per tool.
#pragma once

#include <string>

using SampleMaker = void (*)(const std::string& dir);

// Registers a maker under a tool's name; demo-samples <name> <dir> runs it.
struct SampleRegistrar {
  SampleRegistrar(const char* name, SampleMaker maker);
};

// Writes a file below dir, creating its directories.
void writeSample(const std::string& dir, const std::string& name, const std::string& bytes);
