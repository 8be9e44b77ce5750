// The fake encoder's calls of its own on POSIX systems: killed by SIGKILL,
// which it cannot catch, and a file system filled by another program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_encoder_system.h"

void endAsKilled() {
  std::raise(SIGKILL);
  std::abort();
}

// Gives back one block of the file system's own size.
void crowdFileSystem(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::string filler(65536, 'c');
  while (write(fd, filler.data(), filler.size()) > 0) {
  }
  struct stat written {};
  if (fstat(fd, &written) == 0 && written.st_size >= written.st_blksize) {
    if (ftruncate(fd, written.st_size - written.st_blksize) != 0) std::perror("fake encoder crowd");
  }
  close(fd);
}
