// The command lines of lame, oggenc and flac, and running them.
#include <cstring>
#include <string>
#include <utility>

#include "support/encoder/encoder.h"
#include "support/core/diagnostics.h"
#include "support/encoder/encoder_failure.h"
#include "support/jobs/process.h"
#include "support/sound/sound_verify.h"

namespace {

std::string number(long value) { return std::to_string(value); }

EncoderCommand lameCommand(const EncoderSettings& s, const char* input, bool raw, int sampleRate, const char* output) {
  CommandBuilder c;
  c.arg("lame").arg("-t").arg("-m").arg("m");
  if (raw) {
    c.arg("-r").arg("--bitwidth").arg(number(s.rawBits));
    // lame reads raw 8-bit samples as signed; VOC sound data is unsigned.
    if (s.rawBits == 8) c.arg("--unsigned");
    // lame's -x swaps the bytes of the input; little-endian samples are named
    // as such instead, or lame would encode them byte-swapped.
    if (s.rawLittleEndian) c.arg("--little-endian");
    c.arg("-s").arg(number(sampleRate));
  }
  if (s.mp3Abr) {
    c.arg("--abr").arg(number(s.mp3MinBitrate));
  } else {
    c.arg("--vbr-new").arg("-b").arg(number(s.mp3MinBitrate));
  }
  if (s.mp3Silent) c.blank().arg("--silent");  // shown with two blanks before it
  c.arg("-q").arg(number(s.mp3AlgorithmQuality));
  c.arg("-V").arg(number(s.mp3VbrQuality));  // passed in ABR mode too
  c.arg("-B").arg(number(s.mp3MaxBitrate));
  c.arg("-").arg(output);
  c.standardInput(input);
  return c.take();
}

EncoderCommand oggencCommand(const EncoderSettings& s, const char* input, bool raw, int sampleRate, const char* output) {
  CommandBuilder c;
  c.arg("oggenc");
  if (raw) {
    c.arg("--raw");
    c.arg("--raw-chan=" + number(s.rawStereo ? 2 : 1));
    c.arg("--raw-bits=" + number(s.rawBits));
    c.arg("--raw-rate=" + number(sampleRate));
    c.arg("--raw-endianness=" + number(s.rawLittleEndian ? 0 : 1));
  }
  if (s.vorbisNominalBitrate != -1) c.arg("--bitrate=" + number(s.vorbisNominalBitrate));
  if (s.vorbisMinBitrate != -1) c.arg("--min-bitrate=" + number(s.vorbisMinBitrate));
  if (s.vorbisMaxBitrate != -1) c.arg("--max-bitrate=" + number(s.vorbisMaxBitrate));
  if (s.vorbisSilent) c.arg("--quiet");
  c.arg("--quality=" + number(s.vorbisQuality));
  c.arg(std::string("--output=") + output);
  c.arg(input);
  return c.take();
}

// Raw input to flac is always described as 8-bit unsigned mono; the raw
// fields of the settings are not consulted.
EncoderCommand flacCommand(const EncoderSettings& s, const char* input, bool raw, int sampleRate, const char* output) {
  CommandBuilder c;
  c.arg("flac").arg("--lax").arg("--no-padding").arg("--no-seektable").arg("--no-ogg");
  if (raw) {
    c.arg("--force-raw-format").arg("--endian=little").arg("--sign=unsigned");
    c.arg("--bps=8").arg("--channels=1").arg("--sample-rate=" + number(sampleRate));
  }
  for (int i = 0; i < s.flacArgCount; ++i) c.arg(s.flacArgs[i]);
  c.arg("-o").arg(output);
  c.arg(input);
  return c.take();
}

}  // namespace

EncoderCommand composeEncoderCommand(const char* inputPath, int rawInput, int sampleRate,
                                     const char* outputPath, const Encoder& encoder) {
  const bool raw = rawInput != 0;
  const EncoderSettings& s = encoder.settings;
  switch (encoder.kind) {
    case Mp3:
      return lameCommand(s, inputPath, raw, sampleRate, outputPath);
    case Vorbis:
      return oggencCommand(s, inputPath, raw, sampleRate, outputPath);
    case Flac:
      return flacCommand(s, inputPath, raw, sampleRate, outputPath);
  }
  return {};
}

namespace {

// The encoder is told to print nothing: --silent (lame), --quiet (oggenc),
// or -s or --silent among flac's arguments.
bool silenced(const Encoder& encoder) {
  const EncoderSettings& s = encoder.settings;
  if (encoder.kind == Mp3) return s.mp3Silent != 0;
  if (encoder.kind == Vorbis) return s.vorbisSilent != 0;
  for (int i = 0; i < s.flacArgCount; ++i) {
    if (std::strcmp(s.flacArgs[i], "-s") == 0 || std::strcmp(s.flacArgs[i], "--silent") == 0) return true;
  }
  return false;
}

}  // namespace

void runEncoder(const char* inputPath, int rawInput, int sampleRate, const char* outputPath,
                const Encoder& encoder) {
  const EncoderCommand command = composeEncoderCommand(inputPath, rawInput, sampleRate, outputPath, encoder);
  if (command.args.empty()) {
    return;
  }
  // flac refuses to overwrite an existing output file, and the tools keep the
  // previous sound's output until their end: it is removed first.
  const ProgramEnd end = runProgramWriting(command.args, command.input, outputPath, silenced(encoder));
  if (!end.succeeded()) {
    encoderFailed(command, end);
  }
}

namespace {

// The samples handed to the encoder, as they are: raw ones as the raw
// fields of the settings describe them, 8-bit ones being the unsigned
// samples of VOC sound data.
SoundSource encoderInput(const EncoderSettings& s, const char* inputPath, int rawInput, int sampleRate) {
  SoundSource source;
  source.path = inputPath;
  source.raw = rawInput != 0;
  source.format = {s.rawBits, s.rawBits != 8, s.rawLittleEndian != 0, s.rawStereo ? 2 : 1, sampleRate};
  return source;
}

Codec codecOf(EncoderKind kind) { return kind == Vorbis ? Codec::Vorbis : kind == Flac ? Codec::Flac : Codec::Mp3; }

}  // namespace

Job encoderJob(const char* inputPath, int rawInput, int sampleRate, const char* outputPath,
               const Encoder& encoder, int soundNumber, std::function<void()> done) {
  EncoderCommand command = composeEncoderCommand(inputPath, rawInput, sampleRate, outputPath, encoder);
  Job job;
  job.done = std::move(done);
  if (command.args.empty()) {
    return job;
  }
  job.program = command.args;
  job.input = command.input;
  job.quiet = silenced(encoder);
  job.output = outputPath;  // removed before the start, like runEncoder does
  job.failed = [command = std::move(command)](const ProgramEnd& end) { encoderFailed(command, end); };
  if (encoder.settings.verify) {
    verifyInJob(job, soundNumber, codecOf(encoder.kind), encoderInput(encoder.settings, inputPath, rawInput, sampleRate),
                outputPath);
  }
  return job;
}
