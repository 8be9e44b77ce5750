// What the fake encoder does in each system's own way: a POSIX build and a
// Windows build implement it (fake_encoder_posix.cpp, and the one in
// tests/windows).
#pragma once

// Ends the process as something outside it would kill it, without any
// clean-up of its own.
[[noreturn]] void endAsKilled();

// Writes `path` until its file system is full, then gives one block back:
// a disk that another program fills.
void crowdFileSystem(const char* path);
