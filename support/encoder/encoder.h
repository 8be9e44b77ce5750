// The audio encoder front end: encoder settings, their command-line options,
// and the command lines of the external encoders lame, oggenc and flac.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/core/command_options.h"
#include "support/core/written_file.h"
#include "support/encoder/command_builder.h"
#include "support/jobs/job_runner.h"

// How the tools of the front end report a file they cannot create or write,
// and a file of their own (an encoder's output) that they cannot read back.
constexpr FailureForm kWriteFailure = {"Can't open file %s for writing!\n", "Can't write file %s!\n", Stream::Out, 1};
constexpr FailureForm kReadBackFailure = {"Can't open file %s for reading!\n", nullptr, Stream::Out, -1};

// Appends the whole of a file that the tool or its encoder wrote (an encoded
// sound, a temporary index or data file) to `to`; one that does not open
// ends the run in the form kReadBackFailure. Returns the bytes appended.
uint64_t appendReadBack(FILE* to, const std::string& path);

// Passed between the tools and the front end as a plain integer; any other
// value makes runEncoder do nothing.
enum EncoderKind : int {
  Mp3 = 0,     // lame
  Vorbis = 1,  // oggenc
  Flac = 2,    // flac
};

// The defaults of the options, which the usage texts show.
constexpr uint32_t kDefaultMp3MinBitrate = 24;
constexpr uint32_t kDefaultMp3MaxBitrate = 64;
constexpr uint32_t kDefaultMp3AlgorithmQuality = 2;
constexpr uint32_t kDefaultMp3VbrQuality = 4;
constexpr int32_t kDefaultVorbisQuality = 3;

// The settings of one run, as its command line gives them; a record made
// without a command line holds the defaults.
struct EncoderSettings {
  uint32_t mp3MinBitrate = kDefaultMp3MinBitrate;  // ABR target / VBR minimum, kbit/s
  uint32_t mp3MaxBitrate = kDefaultMp3MaxBitrate;  // kbit/s
  int32_t mp3Abr = 0;                              // 0: VBR, 1: ABR
  uint32_t mp3AlgorithmQuality = kDefaultMp3AlgorithmQuality;  // 0 best .. 9
  uint32_t mp3VbrQuality = kDefaultMp3VbrQuality;              // 0 best .. 9
  int32_t mp3Silent = 0;
  int32_t vorbisNominalBitrate = -1;  // -1: unset
  int32_t vorbisMinBitrate = -1;      // -1: unset
  int32_t vorbisMaxBitrate = -1;      // -1: unset
  int32_t vorbisQuality = kDefaultVorbisQuality;  // always passed
  int32_t vorbisSilent = 0;
  int32_t rawLittleEndian = 0;
  int32_t rawStereo = 0;
  uint8_t rawBits = 8;
  const char* encoderOutputName = "tempfile.mp3";  // borrowed; always a constant text
  char** flacArgs = nullptr;                       // borrowed from the process's argument vector
  int32_t flacArgCount = 0;
  int32_t jobs = 1;    // encoders run at once ("--jobs"); 1: one after another
  int32_t verify = 0;  // every encoded sound is decoded and compared ("--verify")
};

// The encoder a run uses: its kind and its settings.
struct Encoder {
  EncoderKind kind = Mp3;
  EncoderSettings settings;
};

// Option parsers: the settings of the options of one kind. argv[argc - 1] is
// the tool's input; `first` is the index of the first argument after the
// tool's mode words. Bad usage prints `usage` and ends the run with status 2.
EncoderSettings parseMp3Args(int argc, char** argv, int first, UsageText usage);
EncoderSettings parseVorbisArgs(int argc, char** argv, int first, UsageText usage);
EncoderSettings parseFlacArgs(int argc, char** argv, int first, UsageText usage);

// How a raw (headerless) PCM input is to be read.
void setRawFormat(EncoderSettings& settings, int littleEndian, int stereo, int bits);

EncoderCommand composeEncoderCommand(const char* inputPath, int rawInput, int sampleRate,
                                     const char* outputPath, const Encoder& encoder);

// Encodes inputPath into outputPath and returns once the encoder succeeded.
// On failure prints the encoder error lines, and on standard error why it
// failed, and ends the process with -1.
// sampleRate is used only for raw input.
void runEncoder(const char* inputPath, int rawInput, int sampleRate, const char* outputPath,
                const Encoder& encoder);

// The job of one encoder run, for a JobRunner: the command of
// composeEncoderCommand, writing outputPath; `done` follows its success. On
// failure the job prints the encoder error lines with its own command line,
// and why it failed, and ends the process with -1, as runEncoder does. An
// unknown kind runs nothing and goes straight on to `done`. With
// the settings' verify the job decodes outputPath again and compares it
// with the input, whose raw samples are those the raw fields of the
// settings describe (8-bit ones unsigned); a sound that differs ends the
// run as "Verification failed for sound <soundNumber>: <reason>".
Job encoderJob(const char* inputPath, int rawInput, int sampleRate, const char* outputPath,
               const Encoder& encoder, int soundNumber, std::function<void()> done);

// Sounds embedded whole in a container: VOC data and RIFF WAVE chunks. Both
// operations leave the encoded sound in the settings' encoderOutputName
// and their temporary file on disk.

// The sample rate in Hz of a VOC sound-data block's rate code (a time
// constant, 0..255). The codes used for 11025 and 22050 Hz give those rates
// exactly; any other code gives the formula's rate with a warning.
int vocRateToHz(unsigned int code);

// Walks the VOC data blocks from the stream's position (the first block, 26
// bytes after the "Creative" signature), joins the 8-bit samples of every
// sound-data block in tempPath and encodes them as raw input at the rate of
// the last block. The walk ends at a terminator, at any other block type or
// at the end of the stream, and leaves the stream just after that byte.
void encodeEmbeddedVoc(const char* tempPath, FILE* stream, const Encoder& encoder);

// The first half of encodeEmbeddedVoc: walks the blocks, prints their lines
// and writes tempPath. Returns the sample rate to encode at.
int extractEmbeddedVoc(const char* tempPath, FILE* stream);

// Copies the RIFF chunk whose tag and size the caller has just read (the
// stream stands 8 bytes after its start) whole into tempPath and encodes it.
// Leaves the stream after the bytes copied, normally the end of the chunk.
void encodeEmbeddedWav(const char* tempPath, FILE* stream, const Encoder& encoder);

// The first half of encodeEmbeddedWav: copies the chunk into tempPath.
void extractEmbeddedWav(const char* tempPath, FILE* stream);
