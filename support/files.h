// Small file-system questions the tools ask before they write anything.
#pragma once

#include <cstdio>
#include <string>

// True when both paths exist and name the same file, however they are spelled.
bool sameFile(const std::string& a, const std::string& b);

// Opens a per-sound temporary file for writing from its start, as
// fopen(path, "wb") would. A regular file of that name with no other link is
// written over in place, and closeRewritten cuts it to what was written:
// ext4 flushes a file emptied by "wb" when it is closed, and removing the
// file frees its pages only to take new ones, costs the sound tools would
// pay once per sound. A file with further links is removed first, so that
// they keep their contents; a device or directory is met as by "wb".
FILE* openForRewrite(const std::string& path);

// Cuts a regular file opened by openForRewrite at the end of what was
// written, then closes it; false when a write, the cut or the close failed.
bool closeRewritten(FILE* stream);

// Closes a stream that was written; false when a write or the close failed.
bool closeWritten(FILE* stream);
