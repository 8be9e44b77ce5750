// Embedded VOC and RIFF WAVE sounds: copied out of their container and encoded.
#include <sys/types.h>

#include <cstdio>

#include "support/encoder/encoder.h"
#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/filecopy.h"
#include "support/core/written_file.h"

namespace {

// The walk in extractEmbeddedVoc continues only past sound data; a terminator ends it silently,
// any other type with a warning.
constexpr int kVocTerminator = 0;
constexpr int kVocSoundData = 1;

// Serves the printed block line only: extractEmbeddedVoc ends the run for any code but 0, after
// the name is shown.
const char* compressionName(unsigned code) {
  switch (code) {
    case 0: return "8bits";
    case 1: return "4bits";
    case 2: return "2.6bits";
    case 3: return "2bits";
  }
  return "Multi";
}

}  // namespace

int vocRateToHz(unsigned int code) {
  // The formula would give 10989, 11111, 8000, 21739 and 22222 Hz here.
  if (code == 0xA5 || code == 0xA6 || code == 0x83) return 11025;
  if (code == 0xD2 || code == 0xD3) return 22050;
  // Keeps the divisor below within 1..256; a code of 256 would divide by zero. For example, 0x9C
  // (156) gives 1000000 / 100 = 10000 Hz.
  if (code > 0xFF) {
    failedCheck("the VOC sample-rate code is one byte");
  }
  const int rate = 1000000 / (256 - static_cast<int>(code));
  printWarning("inexact sample rate used: %i (0x%x)", rate, code);
  return rate;
}

int extractEmbeddedVoc(const char* tempPath, FILE* stream) {
  WrittenFile temp = WrittenFile::scratch(tempPath, &kWriteFailure);
  bool haveSoundData = false;
  int sampleRate = 0;
  ByteReader blocks = ByteReader::untilEnd(stream);
  for (;;) {
    // The end of the stream reads as -1 and ends the walk like an unknown type.
    const uint8_t typeByte = blocks.u8();
    // EOF lies outside the byte range, so the end of the stream cannot pass for a terminator or a
    // sound-data block.
    const int type = blocks.metEnd() ? EOF : typeByte;
    if (type == kVocTerminator) break;
    if (type != kVocSoundData) {
      printWarning("Unsupported VOC block type: %02x", static_cast<unsigned>(type));
      break;
    }
    std::printf(" Sound Data\n");
    // The block length counts the rate and compression bytes too.
    const int length = static_cast<int>(blocks.u24le()) - 2;
    const unsigned rateCode = blocks.u8();
    const unsigned compression = blocks.u8();
    // One check covers the length, rate and compression reads, before any of them is used.
    if (blocks.metEnd()) {
      failedCheck("the header of a VOC sound-data block lies inside the file");
    }
    sampleRate = vocRateToHz(rateCode);
    haveSoundData = true;
    std::printf(" - length = %d\n", length);
    std::printf(" - sample rate = %d (%02x)\n", sampleRate, rateCode);
    std::printf(" - compression = %s (%02x)\n", compressionName(compression), compression);
    if (compression != 0) {
      fatalError("Cannot handle compressed VOC data");
    }
    // A length field below 2 makes this negative (1 gives -1), which the cast to uint64_t would
    // turn into a huge count.
    if (length > 0) {
      copyBytes(stream, temp.stream(), static_cast<uint64_t>(length));
    }
  }
  temp.commit();
  // Without a sound-data block sampleRate is still 0, so there is no rate to return.
  if (!haveSoundData) {
    fatalError("The VOC data holds no sound data block");
  }
  return sampleRate;
}

void encodeEmbeddedVoc(const char* tempPath, FILE* stream, const Encoder& encoder) {
  const int sampleRate = extractEmbeddedVoc(tempPath, stream);
  // The joined samples have no header: the rate goes along as an argument.
  runEncoder(tempPath, 1, sampleRate, encoder.settings.encoderOutputName, encoder);
}

void extractEmbeddedWav(const char* tempPath, FILE* stream) {
  // Negative when fewer than 8 bytes precede the position, or when ftello fails with -1.
  const off_t chunkStart = ftello(stream) - 8;
  if (chunkStart < 0) {
    failedCheck("the stream stands after the tag and size of a RIFF chunk");
  }
  fseeko(stream, chunkStart + 4, SEEK_SET);
  // Added in 64 bits, so a size near 0xFFFFFFFF does not wrap; a size of 36 gives 44 bytes to
  // copy.
  const uint64_t chunkLength = uint64_t{readU32LE(stream)} + 8;  // tag and size field included
  if (std::feof(stream)) {
    failedCheck("the size of a RIFF chunk lies inside the file");
  }
  // Back to the tag, so that the copy starts with the chunk's own header.
  fseeko(stream, chunkStart, SEEK_SET);

  WrittenFile temp = WrittenFile::scratch(tempPath, &kWriteFailure);
  copyBytes(stream, temp.stream(), chunkLength);
  temp.commit();
}

void encodeEmbeddedWav(const char* tempPath, FILE* stream, const Encoder& encoder) {
  extractEmbeddedWav(tempPath, stream);
  // Not raw, so the -1 for the sample rate is never used.
  runEncoder(tempPath, 0, -1, encoder.settings.encoderOutputName, encoder);
}
