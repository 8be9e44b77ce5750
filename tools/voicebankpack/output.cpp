// The compressed bank: entries, duplicates, encoded samples and the join.
#include "output.h"

#include <sys/types.h>

#include <cstdint>

#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/jobs/job_runner.h"

namespace {

// Copies the sample of entry `number` at `position` to the slot's temporary
// file and returns the job that encodes it; `done` follows with the name of
// the encoded file.
Job sampleJob(FILE* input, uint32_t position, int number, int slot, const Encoder& encoder,
              const std::function<void(const std::string&)>& done) {
  const std::string encoded = slotName(encoder.settings.encoderOutputName, slot);
  const auto then = [done, encoded] { done(encoded); };
  switch (sampleKindAt(input, position)) {
    case SampleKind::Voc: {
      std::printf("VOC found (pos = %u) :\n", position);
      // The data blocks follow the 26-byte VOC header, whose fields are not needed.
      fseeko(input, static_cast<off_t>(position) + 26, SEEK_SET);
      const std::string raw = slotName(kRawTemporary, slot);
      const int sampleRate = extractEmbeddedVoc(raw.c_str(), input);
      return encoderJob(raw.c_str(), 1, sampleRate, encoded.c_str(), encoder, number, then);
    }
    case SampleKind::Wave: {
      std::printf("WAV found (pos = %u) :\n", position);
      fseeko(input, static_cast<off_t>(position) + 8, SEEK_SET);  // after the tag and the size
      const std::string wave = slotName(kWaveTemporary, slot);
      extractEmbeddedWav(wave.c_str(), input);
      return encoderJob(wave.c_str(), 0, -1, encoded.c_str(), encoder, number, then);
    }
    case SampleKind::None:
      break;
  }
  fatalError("Unexpected data at offset: %u", position);
}

}  // namespace

BankWriter::BankWriter(const std::string& output)
    : output_(output), data_(WrittenFile::besideOutput(output, &kWriteFailure)) {}

void BankWriter::addEntry(uint64_t position) {
  if (position > UINT32_MAX) {
    fatalError("The encoded samples grow past the 4 GiB that the 32-bit entries can address");
  }
  entries_.push_back(static_cast<uint32_t>(position));
}

// Entry 0 is always 0 and entry 1 the end of the N entries. A sample whose
// source equals the next entry's is not encoded: its entry gets the same
// value as the next one, so both point at the next sample's encoded data.
// There is no end entry: the last sample ends where the file ends.
void BankWriter::convert(const std::vector<SampleSource>& sources, const StreamFor& streamFor, const Encoder& encoder,
                         JobRunner& jobs) {
  const size_t count = sources.size();
  addEntry(0);
  addEntry(4 * uint64_t{count});
  // The encoded samples and the entries after them are appended as the jobs
  // finish, in entry order, from the running position.
  position_ = 4 * uint64_t{count};
  jobs.expect(count - 1, "samples");
  for (size_t k = 1; k < count; ++k) {
    const bool last = k + 1 == count;
    const auto addNext = [this, last] {
      if (!last) addEntry(position_);
    };
    if (!last && sources[k] == sources[k + 1]) {
      jobs.inTurn(addNext);
      continue;
    }
    const int slot = jobs.begin();
    FILE* input = streamFor(sources[k]);
    const auto append = [this, addNext](const std::string& encoded) {
      position_ += appendReadBack(data_.stream(), encoded);
      addNext();
    };
    jobs.submit(sampleJob(input, sources[k].position, static_cast<int>(k), slot, encoder, append));
  }
  jobs.finish();
}

void BankWriter::writeOutput() {
  data_.commit();
  WrittenFile output = WrittenFile::output(output_, &kWriteFailure);
  for (const uint32_t entry : entries_) writeU32LE(output.stream(), entry);
  appendReadBack(output.stream(), data_.hiddenPath());
  output.commit();
}
