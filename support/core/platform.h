// What differs between the systems the tools run on, behind one interface:
// support/core/posix/ implements it for Linux, the BSDs and macOS,
// support/core/windows/ for Windows; the build takes one of the two folders.
// Nothing outside them asks which system it runs on.
//
// Paths are UTF-8. Descriptors are those of the C runtime (fileno), and a
// failure leaves its reason in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Paths

// The characters that separate the names of a path: '/' on POSIX; '\' and
// '/' on Windows.
const char* pathSeparators();
// How many bytes a path starts with that are no name of a folder in it but
// say where it starts: none on POSIX; on Windows a drive ("C:"), a share
// ("\\server\share") or a device space ("\\?\C:", "\\.\pipe").
size_t pathPrefixLength(const std::string& path);

// A word of a command line shown to the user, quoted where the system's
// shell (a POSIX shell; cmd.exe, then the C runtime of the program) would
// otherwise take it apart or change it.
std::string shellWord(const std::string& word);
// The start of a command line shown to the user that runs the rest in the
// folder `folder` ("cd FOLDER && ").
std::string shellInFolder(const std::string& folder);

// ---- Files

enum class FileKind {
  Missing,    // nothing stands under the name (or it cannot be looked at)
  Regular,
  Directory,
  Other,      // a device, a pipe, a socket
};

struct FileInfo {
  FileKind kind = FileKind::Missing;
  bool isLink = false;  // the name is a symbolic link; the rest describes what it leads to
  bool isPipe = false;  // of kind Other
  uint64_t size = 0;
  uint64_t device = 0;  // with `index`, which file it is
  uint64_t index = 0;
  unsigned mode = 0;    // the permission bits
  unsigned links = 1;   // the names the file has
  bool exists() const { return kind != FileKind::Missing; }
  bool sameFile(const FileInfo& other) const {
    return exists() && other.exists() && device == other.device && index == other.index;
  }
};

// What a name leads to, following links.
FileInfo fileInfo(const std::string& path);
// What stands under a name: a link is followed, but says that it is one
// (kind Missing for a link that leads nowhere).
FileInfo standingInfo(const std::string& path);
// What an open stream is.
FileInfo streamInfo(FILE* stream);
// The absolute path without links, or "" when there is none.
std::string resolvedPath(const std::string& path);

// Opens an input for reading without waiting (a pipe without a writer would
// hold the open) and looks at what it opened. Returns the stream of a
// regular file; for anything else it closes it again and returns null, with
// `info` telling what it was (Missing: it did not open, errno says why).
FILE* openInput(const std::string& path, FileInfo& info);
// Creates `path` for writing and reading, failing with EEXIST when anything
// stands there. With `modeOf`, it gets that file's permission bits.
FILE* createNew(const std::string& path, const FileInfo* modeOf);
// Creates for writing and reading a file without a name in the directory
// `dir`, with the mode of the umask, to be named by nameUnnamed() once it is
// whole: until then no run, however it ends, leaves it behind. Null where
// the system or the directory's file system makes no such files, and the
// caller writes under a temporary name instead.
FILE* createUnnamed(const std::string& dir);
// Gives the file of `stream`, made by createUnnamed(), the name `path` in
// that directory, only where nothing stands there (EEXIST otherwise).
bool nameUnnamed(FILE* stream, const std::string& path);
// Opens a device or pipe that stands at `path` for writing, without waiting
// for a reader: a pipe only for writing, anything else for reading too
// where it allows that.
FILE* openDevice(const std::string& path, bool pipe);
// Whether something that is no regular file could be opened for writing
// without waiting: 0, or the errno of the open.
int probeWrite(const std::string& path);
// Opens a fixed-name temporary file for writing from its start. With
// `made`, the file that an earlier call made there: while it still stands
// there, alone, it is written over in place (`inPlace`), to be cut to length
// once written (cutToPosition). Anything else that stands at `path` is
// removed first (a link itself, never what it leads to) and the file is
// created exclusively, without following a link.
FILE* openScratch(const std::string& path, const FileInfo* made, bool& inPlace);
// Cuts the file of `stream` at its position when it is longer.
bool cutToPosition(FILE* stream);
// Moves `from` to `to` in one step, replacing what stands at `to`.
bool replaceFile(const std::string& from, const std::string& to);
// Moves `from` to `to` only where nothing stands at `to` (EEXIST otherwise).
bool moveAside(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// The bytes that this process's user may still write to the file system
// that holds `directory`; false where that cannot be told.
bool freeSpace(const std::string& directory, uint64_t& bytes);
// Puts the data of the stream's file (already flushed out of the stream) on
// stable storage.
bool flushToDisk(FILE* stream);
// Starts putting the data of the file of descriptor `fd` on stable storage
// without waiting for it, so that a later flush finds less left to do;
// false where the system cannot, for any file.
bool startFlushToDisk(int fd);
// The same for the file or directory at `path`: 0, or the errno of the open
// or the flush.
int flushPathToDisk(const std::string& path);
// Puts everything written to the filesystem that holds `directory` on
// stable storage in one call: 0, the errno of the failure, or ENOSYS where
// the system has no such call.
int flushFilesystem(const std::string& directory);
// The number of this process, for names no other run has.
unsigned long processId();
// Whether a process of that number runs on this system (one of another
// user counts as running).
bool processRuns(unsigned long id);
// The names in `directory`, but for "." and ".."; none when it cannot be read.
std::vector<std::string> directoryNames(const std::string& directory);

// Copies up to `count` bytes at `offset` of descriptor `in` to the end of
// `out` inside the system, where it can; -1 with errno ENOSYS, EXDEV,
// EINVAL or EOPNOTSUPP where it cannot. Returns the bytes copied.
long long copyInSystem(int in, uint64_t offset, int out, size_t count);
// Reads up to `count` bytes at `offset` of descriptor `fd`.
long long readAt(int fd, void* into, size_t count, uint64_t offset);

// A stream that reads the `size` bytes at `data` (more than none, and
// outliving the stream); null when none could be made.
FILE* openMemory(const char* data, size_t size);

// Bytes written through a stream and held in memory (a frame held back
// until its turn).
class MemoryStream {
 public:
  MemoryStream();
  ~MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  // For writing; null when none could be made.
  FILE* stream() const { return stream_; }
  // What was written so far (the stream is flushed), valid until the next write.
  std::string_view bytes();

 private:
  FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  size_t length_ = 0;
  std::string copy_;
};

// ---- Memory

// From here on, memory that the process frees (up to tens of MiB) stays
// with it for what it asks for next, instead of going back to the system
// at each free and coming back a page fault at a time; where the allocator
// cannot be told, nothing changes. What the process holds at its peak
// stays the same.
void keepFreedMemory();

// ---- Descriptors and the console

bool writeAll(int fd, const char* data, size_t size);
// Reads what is there, waiting for it; 0 at the end, -1 on an error.
long long readSome(int fd, void* into, size_t size);
void closeDescriptor(int fd);
// A pipe whose ends no started program inherits unless given them.
bool makePipe(int& readEnd, int& writeEnd);
// Lets the pipe whose reading end is `fd` take at least `bytes` before its
// writer waits for the reader; false where the system cannot (or does not
// allow as much), and the pipe stays as it was.
bool growPipe(int fd, size_t bytes);
// The bytes that wait to be read in the pipe of `fd`; -1 where that cannot
// be told.
long long bytesWaiting(int fd);
// Waits at most `milliseconds` until no writer holds the pipe whose
// reading end is `fd` (what was written stays to be read), without being
// woken by what is written meanwhile: 1 when none holds it, 0 when one
// still may write, -1 (at once) where the system cannot wait so.
int awaitPipeEnd(int fd, int milliseconds);
// A descriptor that swallows what is written to it, not inherited.
int openNullForWriting();
// A copy of `fd` above the standard three, not inherited.
int keepAside(int fd);
// Points `fd` at what `saved` is (closes `fd` when `saved` is -1).
void restoreDescriptor(int saved, int fd);
// Points `fd` at what the stream's file is.
void redirectDescriptor(FILE* to, int fd);
// Both descriptors reach one file.
bool sameOpenFile(int a, int b);
// An unnamed file for reading back what was written to it (the console of
// an encoder job, a frame held back), not inherited; in memory where the
// system can.
FILE* scratchFile();
// Empties such a file; false when it cannot be cut.
bool emptyFile(FILE* file);

bool isTerminal(int fd);
// The width of the terminal of `fd` in columns, 0 when unknown.
int terminalColumns(int fd);
// The writer that the standard streams pass their bytes to once routed.
using ConsoleWriter = long long (*)(int fd, const char* data, size_t size);
// From here on, what the process writes through `stdout` and `stderr`
// passes through `writer`, with descriptors 1 and 2, buffered as before
// (standard output with `outputMode`, a setvbuf mode, standard error
// unbuffered). Runs once; the streams stay for the rest of the process.
void routeStandardStreams(ConsoleWriter writer, int outputMode);

// ---- Programs

// How a program ended, or why it did not start.
struct ProgramEnd {
  enum Kind {
    Exited,      // `number` is its exit status
    Killed,      // `number` is the signal that ended it
    NotStarted,  // `number` is the errno of the failed start
    OutputCut,   // it exited 0, but the file system of its output, in `where`, was full
  };
  Kind kind = Exited;
  int number = 0;
  std::string where = "";
  bool succeeded() const { return kind == Exited && number == 0; }
};

// Starts args[0], looked up on the search path by its bare name, with the
// argument vector `args`: every element reaches the program as one
// argument. Its standard output, standard error and standard input are
// `outputFd`, `errorFd` and `inputFd`, or the tool's where those are -1.
// The program is ended should the run be interrupted. Returns its number,
// or -1 (errno tells why). Safe to call from several threads.
int spawnProgram(const std::vector<std::string>& args, int outputFd, int errorFd, int inputFd = -1);
// Collects a started program: with `block` it waits for its end, without
// it returns false while it still runs. On true, `end` tells how it ended.
bool waitForProgram(int id, bool block, ProgramEnd& end);
// The processors this process may run on.
int processorCount();

// ---- Interruption (see interruption.h)

// Installs the handling of interruptions once: a handler that ends the
// programs started, then calls removeInterruptedLeftovers() and ends the
// process with the interruption's status.
void installInterruptionHandling();
// The state saved by blockInterruptions.
struct BlockedState {
  alignas(16) unsigned char bytes[160];
};
// Keeps the calling thread from being the one that handles interruptions,
// and threads made meanwhile too, until restoreInterruptions.
void blockInterruptions(BlockedState& saved);
void restoreInterruptions(const BlockedState& saved);
// This thread is the one that handles interruptions: names it may read can
// be freed here.
bool onHandlingThread();
// File operations safe in an interruption handler.
void removeInHandler(const char* path);
void renameInHandler(const char* from, const char* to);
void writeInHandler(int fd, const char* data, size_t size);

// ---- Locks

enum class LockResult {
  Taken,
  Held,         // another process holds it
  Unavailable,  // no lock file could be made, or the file system has no locks
};
// Takes the lock of the file `path`, made when missing, without waiting;
// `handle` is the lock's while it is taken. The lock goes when the process
// ends, however it ends.
LockResult takeLock(const std::string& path, int& handle);
// Removes the lock file, then lets the lock go.
void releaseLock(int handle, const std::string& path);

}  // namespace platform
