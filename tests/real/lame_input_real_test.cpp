// lame with the command lines of the encoder front end, as every tool but
// tblpack runs it: raw 8-bit unsigned (VOC sound data), raw 16-bit
// little-endian (duetpack's speech) and WAVE sounds whose bytes look like
// another format decode to the sound they are.
#include <gtest/gtest.h>

#include <string>

#include "support/encoder/encoder.h"
#include "support/core/diagnostics.h"
#include "lookalike_sounds.h"
#include "sandbox.h"
#include "wave.h"

namespace {

// Encodes `input` with runEncoder and tells how its MP3 differs from `source`.
std::string encodedMismatch(const EncoderSettings& settings, const std::string& input, bool raw,
                            const PcmSound& source) {
  harness::Sandbox box;
  const std::string in = box.path(raw ? "tempfile.raw" : "tempfile.wav");
  const std::string out = box.path("tempfile.mp3");
  box.write(raw ? "tempfile.raw" : "tempfile.wav", input);
  runEncoder(in.c_str(), raw, static_cast<int>(lookalike::kRate), out.c_str(), Encoder{Mp3, settings});
  return harness::mismatch(Codec::Mp3, source, box.read("tempfile.mp3"));
}

TEST(LameRealInput, RawSoundsThatLookLikeAnotherFormatDecodeToThemselves) {
  for (const int bits : {8, 16}) {
    EncoderSettings settings;
    settings.mp3Silent = 1;
    if (bits == 16) setRawFormat(settings, 1, 0, 16);
    for (const lookalike::Lookalike& l : lookalike::lookalikes(bits)) {
      const PcmSound source = harness::rawSound(l.sound, {bits, bits == 16, true, 1, static_cast<int>(lookalike::kRate)});
      EXPECT_EQ(encodedMismatch(settings, l.sound, true, source), "") << bits << "-bit, " << l.name;
    }
  }
}

// A WAVE file whose samples begin "OggS".
TEST(LameRealInput, WaveFilesWhoseDataBeginsLikeAnOggPageDecodeToThemselves) {
  EncoderSettings settings;
  settings.mp3Silent = 1;
  for (const int bits : {8, 16}) {
    const std::string data = lookalike::headed(lookalike::tone(bits), "OggS");
    const std::string wave = waveHeader(1, lookalike::kRate, static_cast<uint16_t>(bits), static_cast<uint32_t>(data.size())) + data;
    EXPECT_EQ(encodedMismatch(settings, wave, false, harness::waveSound(wave)), "") << bits << "-bit";
  }
}

}  // namespace
