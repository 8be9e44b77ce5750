// The compressed bank: N 32-bit little-endian entries, the positions of the
// encoded samples, followed by the encoded samples back to back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bank.h"
#include "support/encoder/encoder.h"
#include "support/core/written_file.h"
#include "support/jobs/job_runner.h"

// Samples are copied to these before they are encoded.
constexpr const char* kRawTemporary = "tempfile.raw";
constexpr const char* kWaveTemporary = "tempfile.wav";

// The open input stream that holds the sample of a source.
using StreamFor = std::function<FILE*(const SampleSource&)>;

class BankWriter {
 public:
  // Creates the scratch file of the encoded samples, hidden beside the output.
  explicit BankWriter(const std::string& output);

  // Keeps the entries of `sources` and encodes their samples in entry
  // order, as jobs of `jobs`; returns when all are done.
  void convert(const std::vector<SampleSource>& sources, const StreamFor& streamFor, const Encoder& encoder,
               JobRunner& jobs);

  // Writes the output: the entries, then the encoded samples.
  void writeOutput();

 private:
  void addEntry(uint64_t position);

  std::string output_;
  WrittenFile data_;
  std::vector<uint32_t> entries_;  // at most kMaxEntries
  uint64_t position_ = 0;          // where the next encoded sample goes
};
