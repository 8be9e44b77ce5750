// WAV rendering: the direct-stream block decoder, the track decoders, the
// mixer, the WAV header and the encoder run.
#include "wav.h"

#include <algorithm>
#include <array>
#include <vector>

#include "chunkio.h"
#include "support/core/byte_reader.h"
#include "support/core/byteio.h"
#include "support/core/diagnostics.h"
#include "support/core/input_file.h"
#include "support/core/interruption.h"
#include "support/core/pathname.h"
#include "support/core/platform.h"
#include "support/core/written_file.h"
#include "support/encoder/command_builder.h"
#include "support/encoder/encoder_failure.h"
#include "support/encoder/wave_header.h"
#include "support/jobs/process.h"
#include "tracks.h"

namespace reel {

namespace {

constexpr size_t kWavHeaderSize = kWaveHeaderSize;
constexpr int kPairsPerBlock = 1024;
constexpr size_t kDecodedBlock = 4 * kPairsPerBlock;
// Pieces in which the track files are decoded and mixed; a multiple of 2
// and 3, so that 8-bit pairs and 12-bit groups never straddle two pieces.
constexpr size_t kPiece = 6 * 1024;

[[noreturn]] void wavWriteFailed() {
  endRun(kWavWriteFailed);
}

void writeOrFail(const void* bytes, size_t count, FILE* to) {
  if (std::fwrite(bytes, 1, count, to) != count) wavWriteFailed();
}

// A 16-bit sample, little-endian.
void putSample(std::vector<uint8_t>& out, int32_t sample) {
  const uint16_t bits = static_cast<uint16_t>(sample);
  out.push_back(static_cast<uint8_t>(bits & 0xFF));
  out.push_back(static_cast<uint8_t>(bits >> 8));
}

// Appends one decoded block (1024 little-endian stereo pairs), creating the
// WAV with a placeholder header on first use.
void writeWavBlock(WavOutput& wav, const std::string& path, const std::vector<uint8_t>& decoded) {
  if (!wav.file.isOpen()) {
    wav.file = WrittenFile::output(path);
    if (!wav.file.isOpen()) wavWriteFailed();
    const std::array<uint8_t, kWavHeaderSize> placeholder{};
    writeOrFail(placeholder.data(), placeholder.size(), wav.file.stream());
    wav.dataSize = 0;
  }
  writeOrFail(decoded.data(), decoded.size(), wav.file.stream());
  wav.dataSize += static_cast<int64_t>(decoded.size());
}

// Block: BE length L, shift byte (high nibble: left sample, low nibble:
// right), then one code per sample; the code 0x80 is an escape followed by
// the sample itself, high byte first. Other codes are signed bytes shifted
// left, keeping the low 16 bits.
void decodeBlock(WavOutput& wav, const std::string& path) {
  const auto& block = wav.block;
  const size_t length = ByteReader(block.data(), 2).u16be(0);
  ByteReader codes(block.data() + 2, length);
  const auto need = [&](uint64_t count) {
    if (codes.size() < count) {
      fatalError("failed check: a direct-stream block of %zu bytes ends before the codes of its %d sample pairs", length,
                 kPairsPerBlock);
    }
  };
  need(1);
  const uint8_t shifts = codes.u8();
  const int shift[2] = {shifts >> 4, shifts & 0x0F};
  std::vector<uint8_t> decoded;
  decoded.reserve(kDecodedBlock);
  for (int pair = 0; pair < kPairsPerBlock; ++pair) {
    for (int channel = 0; channel < 2; ++channel) {
      need(1);
      const uint8_t code = codes.u8();
      uint32_t sample = 0;
      if (code == 0x80) {
        need(2);
        sample = codes.u16be();
      } else {
        sample = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(code))) << shift[channel];
      }
      putSample(decoded, static_cast<int32_t>(sample & 0xFFFF));
    }
  }
  writeWavBlock(wav, path, decoded);
}

void feedBlocks(WavOutput& wav, const uint8_t* run, size_t length, const std::string& path) {
  auto& block = wav.block;
  size_t& blockFill = wav.blockFill;
  while (length > 0) {
    if (blockFill < 2) {
      block[blockFill++] = *run++;
      --length;
      continue;
    }
    const size_t total = 2 + size_t{ByteReader(block.data(), 2).u16be(0)};
    if (total > block.size()) {
      fatalError("failed check: a direct-stream block of %zu bytes is longer than the %zu bytes a block can hold", total - 2,
                 block.size() - 2);
    }
    const size_t wanted = total - blockFill;
    const size_t taken = std::min(wanted, length);
    std::copy(run, run + taken, block.begin() + static_cast<std::ptrdiff_t>(blockFill));
    blockFill += taken;
    run += taken;
    length -= taken;
    if (taken == wanted) {
      decodeBlock(wav, path);
      blockFill = 0;
    }
  }
}

// One decoded stereo frame, repeated when the track is at 11025 Hz.
void putFrame(const AudioTrack& track, std::vector<uint8_t>& out, int32_t left, int32_t right) {
  for (int copies = track.sampleRate == 11025 ? 2 : 1; copies > 0; --copies) {
    putSample(out, left);
    putSample(out, right);
  }
}

// Decodes a piece of raw track data. Samples are emitted in time order:
// mono samples fill both channels, and at 11025 Hz every whole frame is
// repeated. An unpaired last byte of 8-bit stereo data is emitted alone.
void decodeTrackPiece(const AudioTrack& track, const uint8_t* raw, size_t count, std::vector<uint8_t>& out) {
  if (track.bitsPerSample == 8) {
    const auto sample = [](uint8_t b) { return (static_cast<int32_t>(b) - 128) * 256; };
    if (!track.stereo) {
      for (size_t i = 0; i < count; ++i) putFrame(track, out, sample(raw[i]), sample(raw[i]));
      return;
    }
    size_t i = 0;
    for (; i + 1 < count; i += 2) putFrame(track, out, sample(raw[i]), sample(raw[i + 1]));
    if (i < count) {
      for (int copies = track.sampleRate == 11025 ? 2 : 1; copies > 0; --copies) putSample(out, sample(raw[i]));
    }
    return;
  }
  // 12 bits: two samples in three bytes; bytes after the last whole group are ignored.
  for (size_t i = 0; i + 2 < count; i += 3) {
    const int32_t b0 = raw[i];
    const int32_t b1 = raw[i + 1];
    const int32_t b2 = raw[i + 2];
    const int32_t s1 = ((((b1 & 0x0F) << 8) | b0) << 4) - 32768;
    const int32_t s2 = ((((b1 & 0xF0) << 4) | b2) << 4) - 32768;
    if (track.stereo) {
      putFrame(track, out, s1, s2);
    } else {
      putFrame(track, out, s1, s1);
      putFrame(track, out, s2, s2);
    }
  }
}

void decodeTrackFile(AudioTrack& track, const std::string& path) {
  // A track whose last chunk never came is closed first, so that all of it is read.
  if (track.file.isOpen() && !track.file.commit()) {
    endRun(kTrackFileWriteFailed);
  }
  const InputFile raw(path);
  if (!raw.isOpen()) failedCheck("_audioTracks[l].file");
  const int64_t rawBytes = static_cast<int64_t>(raw.size());
  // The decoded data replaces the raw data under the same name; the raw
  // bytes stay readable through the open stream.
  if (!platform::removeFile(path)) failedCheck("_audioTracks->file");
  WrittenFile decoded = WrittenFile::scratch(path);
  if (!decoded.isOpen()) failedCheck("_audioTracks->file");

  std::vector<uint8_t> in(kPiece);
  std::vector<uint8_t> out;
  if (track.bitsPerSample == 8 || track.bitsPerSample == 12) {
    // As many bytes as the raw file held when it was opened, whatever else
    // comes to stand under its name.
    size_t got = 0;
    for (int64_t left = rawBytes; left > 0; left -= static_cast<int64_t>(got)) {
      got = readBytes(raw.stream(), in.data(), static_cast<size_t>(std::min<int64_t>(left, kPiece)));
      if (got == 0) break;
      out.clear();
      decodeTrackPiece(track, in.data(), got, out);
      std::fwrite(out.data(), 1, out.size(), decoded.stream());
    }
  } else {
    // No decoding is known for other sample widths: the track stands as
    // silence of the size its chunks announced.
    const std::vector<uint8_t> silence(kPiece);
    for (int64_t left = decodedSize(track, rawBytes); left > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(silence.size())));
      std::fwrite(silence.data(), 1, n, decoded.stream());
      left -= static_cast<int64_t>(n);
    }
  }
  if (!decoded.commit()) {
    endRun(kTrackFileWriteFailed);
  }
}

int16_t sampleAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(ByteReader(bytes).u16le(at));
}

// Adds the track bytes [from, to) with volume v (0..255) into the WAV data
// at `base` + the same offsets, both channels alike, clamping each sum.
void mixRange(FILE* track, FILE* wav, int64_t base, int64_t from, int64_t to, int32_t volume) {
  from += from & 1;  // samples are 16-bit and start at even offsets
  std::vector<uint8_t> mine(kPiece);
  std::vector<uint8_t> theirs(kPiece);
  while (to - from >= 2) {
    const size_t n = static_cast<size_t>(std::min<int64_t>((to - from) & ~int64_t{1}, kPiece));
    fseeko(track, from, SEEK_SET);
    fseeko(wav, static_cast<off_t>(kWavHeaderSize) + base + from, SEEK_SET);
    if (readBytes(track, theirs.data(), n) != n || readBytes(wav, mine.data(), n) != n) {
      failedCheck("_audioTracks[l].file");
    }
    for (size_t k = 0; k < n; k += 2) {
      const int32_t sum = sampleAt(mine, k) + sampleAt(theirs, k) * volume / 255;
      const int32_t clamped = std::clamp(sum, -32768, 32767);
      const uint16_t bits = static_cast<uint16_t>(clamped);
      mine[k] = static_cast<uint8_t>(bits & 0xFF);
      mine[k + 1] = static_cast<uint8_t>(bits >> 8);
    }
    fseeko(wav, static_cast<off_t>(kWavHeaderSize) + base + from, SEEK_SET);
    writeOrFail(mine.data(), n, wav);
    from += static_cast<int64_t>(n);
  }
}

void mixTrack(const AudioTrack& track, const std::string& path, FILE* wav, int64_t bytesPerFrame,
              int64_t dataSize) {
  const InputFile decoded(path);
  if (!decoded.isOpen()) failedCheck("_audioTracks[l].file");
  const int64_t size = static_cast<int64_t>(decoded.size());
  const int64_t base = bytesPerFrame * track.startFrame;
  // Track data past the end of the silent WAV is left out.
  const int64_t limit = std::min(size, dataSize - base);
  int64_t pos = 0;
  for (int32_t j = 0; j < track.chunkCount; ++j) {
    int64_t n = track.chunkSize(j);
    if (n == 0) {
      std::printf("warning: 0 length sound frame!\n");
      return;
    }
    if (pos + n > size) n = size - pos;
    mixRange(decoded.stream(), wav, base, pos, std::min(pos + n, limit), track.chunks.at(j).volume);
    pos += n;
  }
}

}  // namespace

std::string wavPath(const std::string& outDir, const std::string& name) {
  return pathIn(outDir, name + ".wav");
}

void decodeIactStream(WavOutput& wav, FILE* in, uint32_t size, const std::string& outDir, const std::string& name) {
  ByteReader body(in, size - 8u, "IACT audio chunk");
  body.skip(10);
  const std::string path = wavPath(outDir, name);
  std::array<uint8_t, kBlockBuffer> run;
  while (size_t got = body.read(run.data(), run.size())) feedBlocks(wav, run.data(), got, path);
}

void decodeTrackFiles(AudioTracks& tracks, const std::string& outDir, const std::string& name) {
  std::printf("Decompresing tracks files...\n");
  for (AudioTrack& track : tracks) {
    if (track.used) decodeTrackFile(track, trackFileName(outDir, name, track));
  }
}

void mixTracks(WavOutput& wav, const AudioTracks& tracks, const std::string& outDir, const std::string& name,
               uint32_t frameCount, int fps) {
  wav.file = WrittenFile::output(wavPath(outDir, name));
  if (!wav.file.isOpen()) failedCheck("wavFile");
  // Both are whole stereo frames, so every track starts on a left sample.
  int64_t bytesPerFrame = 0;
  if (fps == 12) {
    bytesPerFrame = 7352;
  } else if (fps == 10) {
    bytesPerFrame = 8820;
  } else {
    fatalError("Unsupported fps value %d", fps);
  }
  const int64_t dataSize = bytesPerFrame * frameCount;

  std::printf("Creating silent wav file...\n");
  const std::vector<uint8_t> silence(kPiece);
  for (int64_t left = static_cast<int64_t>(kWavHeaderSize) + dataSize; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(silence.size())));
    writeOrFail(silence.data(), n, wav.file.stream());
    left -= static_cast<int64_t>(n);
  }

  std::printf("Mixing tracks into wav file...\n");
  for (const AudioTrack& track : tracks) {
    if (track.used) mixTrack(track, trackFileName(outDir, name, track), wav.file.stream(), bytesPerFrame, dataSize);
  }
  wav.dataSize = dataSize;
}

void writeWavHeader(WavOutput& wav) {
  fseeko(wav.file.stream(), 0, SEEK_SET);
  if (!writeWaveHeader(wav.file.stream(), {22050, 2, 16}, static_cast<uint32_t>(wav.dataSize))) wavWriteFailed();
  if (!wav.file.commit()) wavWriteFailed();
}

// oggenc names its output after the WAV, a final output of the run's: until
// it is done, a file that stood under the name before is kept aside.
void encodeWav(const std::string& path) {
  const EncoderCommand command = CommandBuilder().arg("oggenc").arg("-q").arg("0").last(path).take();
  const std::string output = path.substr(0, path.size() - 4) + ".ogg";
  ProgramOutput encoded(output);
  const ProgramEnd end = judgedByOutput(runProgram(command.args), output);
  if (!end.succeeded()) encoderFailed(command, end);
  encoded.accept();
}

}  // namespace reel
