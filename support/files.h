// Small file-system questions the tools ask before they write anything.
#pragma once

#include <cstdio>
#include <string>

// True when both paths exist and name the same file, however they are spelled.
bool sameFile(const std::string& a, const std::string& b);

// Removes a regular file that is about to be written anew (a link, device or
// directory of that name is left for the open to meet as before). A
// fresh file instead of a truncated one spares ext4 the flush it starts when
// a truncated file is closed, which the sound tools would pay once per sound.
void removeBeforeRewrite(const std::string& path);

// Closes a stream that was written; false when a write or the close failed.
bool closeWritten(FILE* stream);
