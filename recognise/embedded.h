// What the sound tools take as an embedded sound: a VOC file (its whole
// signature, and a first block of uncompressed sound data after the 26-byte
// header, where the tools look for it) or a RIFF file of the WAVE form.
#pragma once

#include <cstdint>

#include "recognise/probe.h"

bool vocAt(const Probe& file, uint64_t offset);
bool waveAt(const Probe& file, uint64_t offset);
