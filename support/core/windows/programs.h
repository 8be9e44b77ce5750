// Between the start of programs and the interruption handler on Windows.
#pragma once

#include <windows.h>

namespace platform {

// The job object that every started program belongs to: closed with the
// tool's last handle, however the tool ends, it ends them all.
HANDLE programJob();
// The handler has begun: no program may start any more.
bool beingInterrupted();
// Serialises starts with the handler, so that a program either does not
// start or is in the job when the handler ends the job.
SRWLOCK& startLock();
// Ends every started program and waits for its end (the handler's).
void endPrograms(UINT status);

}  // namespace platform
