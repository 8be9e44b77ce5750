// The compressed bank: N 32-bit little-endian entries, the positions of the
// encoded samples, followed by the encoded samples back to back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bank.h"
#include "extract-common/encoder.h"
#include "support/core/written_file.h"
#include "support/jobs/job_runner.h"

// Samples are copied to these before they are encoded.
constexpr const char* kRawTemporary = "tempfile.raw";
constexpr const char* kWaveTemporary = "tempfile.wav";

// The files made from a base name B.
struct BankNames {
  std::string index;   // B + "idx": the entries, while the samples are encoded
  std::string data;    // B + "dat": the encoded samples
  std::string output;  // B + "mp3", "ogg" or "fla"
};

BankNames bankNames(const std::string& base, const char* extension);

// The open input stream that holds the sample of a source.
using StreamFor = std::function<FILE*(const SampleSource&)>;

class BankWriter {
 public:
  // Creates the temporary index and data files.
  explicit BankWriter(const BankNames& names);

  // Writes the entries of `sources` and encodes their samples in entry
  // order, as jobs of `jobs`; returns when all are done.
  void convert(const std::vector<SampleSource>& sources, const StreamFor& streamFor, EncoderKind kind,
               JobRunner& jobs);

  void closeTemporaries();

  // Joins the temporary index and data files into the output file.
  void writeOutput() const;

 private:
  void writeEntry(uint64_t position);

  const BankNames& names_;
  WrittenFile index_;
  WrittenFile data_;
  uint64_t position_ = 0;  // where the next encoded sample goes
};
