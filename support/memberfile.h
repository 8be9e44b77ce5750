// Files that the extractors write for the members of a container: only plain
// names in the current directory, never over the container being read.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

// True when `name` can only name a file in the current directory: it is not
// empty, not "." or "..", and holds none of the separators '/', '\' and ':'.
// This rules out absolute paths, parent steps and drive designators on every
// desktop system; ':' is also the separator of Macintosh paths.
bool isPlainFileName(const std::string& name);

// Opens a container for reading and gives its identity; nullptr when it does
// not open or is no regular file (a directory opens, but holds no bytes).
FILE* openContainer(const char* path, struct stat& identity);

// The output file of one member, created or emptied on construction and
// closed at the latest when it goes out of scope.
class MemberFile {
 public:
  enum Status {
    Open,
    IsContainer,  // the name leads to the container itself: left untouched
    NotRegular,   // an existing directory, device or pipe: left untouched
    CannotCreate, // errno tells why
  };

  // Opens `name` without truncating it, checks what it is, and only then
  // empties it: so a member named like the container never cuts it short.
  MemberFile(const std::string& name, const struct stat& container);
  ~MemberFile();
  MemberFile(const MemberFile&) = delete;
  MemberFile& operator=(const MemberFile&) = delete;

  Status status() const { return status_; }

  // Writes all bytes and closes the file; false when a write or the close failed.
  bool writeAndClose(const uint8_t* bytes, size_t length);

 private:
  int fd_ = -1;
  Status status_ = CannotCreate;
};
