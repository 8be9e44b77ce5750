// The parts of a path, and whether two paths name one directory entry even
// before a file exists there. Names are separated by the system's
// separators ('/', and on Windows '\' as well), after what the path starts
// with on that system (a drive "C:", a share "\\server\share").
#pragma once

#include <cstddef>
#include <string>

// Where the last name of the path starts: after its last separator, or
// after what it starts with.
size_t nameStart(const std::string& path);

// Everything after the last separator.
std::string namePart(const std::string& path);

// Everything before the last separator: a root ("/", "C:\") keeps its
// separator, a drive without one ("C:x") is "C:", the folder of that drive
// the path starts from; "." when the path says no folder.
std::string directoryPart(const std::string& path);

// The path says where its name is (a folder, a drive), rather than a bare
// name that the search path would be asked about.
inline bool hasDirectoryPart(const std::string& path) { return nameStart(path) != 0; }

// `name` in the folder `directory`, as directoryPart gives it: after the
// separator that the folder already writes, else '/' (valid on every
// system, so that a path given as on POSIX gives the same names); no
// separator after a root or a drive alone.
std::string pathIn(const std::string& directory, const std::string& name);

// True when both paths name the same existing file, or the same name in the
// same directory, however the directory is spelled.
bool sameLocation(const std::string& a, const std::string& b);
