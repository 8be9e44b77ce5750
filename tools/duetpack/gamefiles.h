// Where the game's speech clusters and music tracks lie, relative to the
// game's main directory, and the check that they are there.
#pragma once

#include <string>

// "SPEECH/SPEECH<cd>.<extension>"
std::string speechClusterPath(int cd, const char* extension);
// "MUSIC/<name>.<extension>"
std::string musicTrackPath(const char* name, const char* extension);

// True when the file opens for reading; it is closed again at once. One
// that opens but is no regular file ends the run.
bool canOpen(const std::string& path);

// Looks for the clusters (when speech is wanted) and for the first music
// tracks (when music is wanted). When a wanted kind has no file at all,
// prints what to copy where and ends the run with status 2.
void checkGameFiles(bool speech, bool music);
