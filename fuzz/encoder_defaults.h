// The encoder settings of the sound tools live in one process-wide record
// that each run's option parsing changes; a harness puts its defaults back
// before every run.
#pragma once

#include "support/encoder/encoder.h"

namespace fuzzing {

inline const EncoderSettings& encoderDefaults() {
  static const EncoderSettings defaults = encoderSettings;  // taken before the first run
  return defaults;
}

inline void resetEncoderSettings() { encoderSettings = encoderDefaults(); }

}  // namespace fuzzing
