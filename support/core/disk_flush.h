// What a run wrote is on stable storage before the run reports success.
#pragma once

#include <string>

// Notes a file that the run has put in place (an output, or a temporary file
// it keeps), so that its data and its directory entry are flushed before
// the run ends with status 0.
void noteWritten(const std::string& path);

// Starts the write-back of a new file that the run has just put in place,
// on a thread beside the run (the stream stays the caller's), so that the
// flush before status 0 finds little left to do instead of writing every
// output at its end.
void flushAhead(FILE* stream);
// Waits until that thread holds no file of the run's: the files still
// waiting for it are left to the flush below. (flushWritten calls it; so
// does a harness that runs a tool in its own process and counts its
// descriptors.)
void letGoOfFlushAhead();

// Flushes every noted file and the directories that received them: one
// sync of each filesystem that holds them where the system can sync a whole
// filesystem, else each file and each directory on its own. exitProgram
// calls it before status 0; false, after a message, when something could not
// be flushed.
bool flushWritten();
