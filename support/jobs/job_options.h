// How many jobs a run takes ("--jobs N"), and the names of the per-sound
// temporary files in each job slot.
#pragma once

#include <string>
#include <vector>

// No run starts more programs at once than this.
constexpr int kMaxJobs = 256;

// The number of processors this process may run on; at least 1.
int processorCount();

// Reads the value of a "--jobs" option: decimal digits only. 0 stands for the
// number of processors, and a count above kMaxJobs is cut to it. False for
// anything else (empty, a sign, a blank, other characters).
bool parseJobCount(const char* text, int& jobs);

// The name that a per-sound temporary file has in job slot `slot`: the
// fixed name itself in slot 0, else the fixed name with "-<slot>" before its
// extension ("tempfile.wav" becomes "tempfile-2.wav").
std::string slotName(const std::string& fixed, int slot);

// The names that slots 1 .. slots - 1 add to the fixed names.
std::vector<std::string> extraSlotNames(const std::vector<std::string>& fixed, int slots);
