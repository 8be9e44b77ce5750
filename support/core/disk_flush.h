// What a run wrote is on stable storage before the run reports success.
#pragma once

#include <string>

// Notes a file that the run has put in place (an output, or a temporary file
// it keeps), so that its data and its directory entry are flushed before
// the run ends with status 0.
void noteWritten(const std::string& path);

// Flushes every noted file and the directories that received them: one
// sync of each filesystem that holds them where the system can sync a whole
// filesystem, else each file and each directory on its own. exitProgram
// calls it before status 0; false, after a message, when something could not
// be flushed.
bool flushWritten();
