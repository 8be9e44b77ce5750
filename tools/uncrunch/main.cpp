// uncrunch: unpacks each crunched file named on the command line into the
// same path with ".out" appended. Every path is tried; the exit status is 1
// when any of them failed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "decrunch.h"
#include "recognise/hint.h"
#include "support/core/command_options.h"
#include "support/core/diagnostics.h"
#include "support/core/files.h"
#include "support/core/free_space.h"
#include "support/core/input_file.h"
#include "support/core/written_file.h"

namespace {

void reportFailure(const std::string& path, const char* what, const char* reason = nullptr) {
  if (reason) {
    printToStderr("%s: %s: %s\n", path.c_str(), what, reason);
  } else {
    printToStderr("%s: %s\n", path.c_str(), what);
  }
}

// Reads the whole file into `image`, once; reports and gives false when the
// file cannot be opened or read, is not a regular file, or is empty. (Each
// file is read in one piece, so a file that shrank is reported like any
// other that cannot be read, and the others are still handled.)
bool loadFile(const std::string& path, std::vector<uint8_t>& image) {
  const InputFile input(path, nullptr, InputFile::Irregular::Report);
  if (input.status() == InputFile::NotRegular) {
    reportFailure(path, "cannot read", "not a regular file");
    return false;
  }
  if (!input.isOpen()) {
    reportFailure(path, "cannot open", std::strerror(input.error()));
    return false;
  }
  if (input.size() == 0) {
    reportFailure(path, "empty file");
    return false;
  }
  image.resize(static_cast<size_t>(input.size()));
  if (std::fread(image.data(), 1, image.size(), input.stream()) != image.size()) {
    reportFailure(path, "cannot read", std::ferror(input.stream()) ? std::strerror(errno) : "file shrank while read");
    return false;
  }
  return true;
}

// Written whole or not at all: an earlier output stays until the new one is complete.
bool saveFile(const std::string& path, const uint8_t* data, uint32_t length) {
  WrittenFile output = WrittenFile::output(path);
  if (!output.isOpen()) {
    reportFailure(path, "cannot create", std::strerror(output.error()));
    return false;
  }
  const bool whole = std::fwrite(data, 1, length, output.stream()) == length;
  const int error = whole ? 0 : errno;
  if (!whole || !output.commit()) {
    const int why = whole ? output.error() : error;
    reportFailure(path, "cannot write", why != 0 ? std::strerror(why) : nullptr);
    return false;
  }
  return true;
}

bool decrunchError(const std::string& path) {
  std::printf("%s: decrunch error\n", path.c_str());
  printInputHint(path, {"crunched"});
  return false;
}

// An output never takes the place of a file that a later argument names:
// that input would be gone before its turn.
bool namedLater(const std::string& output, int from, int argc, char** argv) {
  for (int j = from; j < argc; ++j) {
    if (sameFile(output, argv[j])) return true;
  }
  return false;
}

bool uncrunchFile(const std::string& path, bool outputIsALaterInput) {
  std::vector<uint8_t> image;
  if (!loadFile(path, image)) {
    return false;
  }
  const ByteReader packed(image);
  if (packed.size() < kTrailerSize || !lengthFitsBits(packed)) {
    return decrunchError(path);
  }
  const uint32_t length = unpackedLength(packed);
  // Not zeroed: a successful decrunch writes every byte.
  const std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[length == 0 ? 1 : length]);
  if (!out) {
    printToStderr("%s: cannot allocate %u bytes for the unpacked data\n", path.c_str(), length);
    return false;
  }
  if (!decrunch(packed, out.get())) {
    return decrunchError(path);
  }
  if (outputIsALaterInput) {
    reportFailure(path + ".out", "not written", "an input still to be unpacked");
    return false;
  }
  return saveFile(path + ".out", out.get(), length);
}

// The room the unpacked files take, from the lengths that the files give,
// before any is written. A file that cannot be read here is reported when
// its turn comes.
void checkRoom(int argc, char** argv) {
  SpaceNeed need;
  for (int i = 1; i < argc; ++i) {
    const InputFile input(argv[i], nullptr, InputFile::Irregular::Report);
    uint8_t trailer[kTrailerSize];
    if (!input.isOpen() || input.size() < kTrailerSize ||
        fseeko(input.stream(), static_cast<off_t>(input.size() - kTrailerSize), SEEK_SET) != 0 ||
        std::fread(trailer, 1, sizeof trailer, input.stream()) != sizeof trailer) {
      continue;
    }
    const ByteReader view(trailer, sizeof trailer);
    const std::string output = std::string(argv[i]) + ".out";
    if (lengthFitsBits(input.size(), view) && !namedLater(output, i + 1, argc, argv)) {
      need.output(output, unpackedLength(view));
    }
  }
  need.check();
}

// The tool takes file names only and needs no usage text but this one, for "--help".
void printUsageText(const char* name) {
  std::printf("Usage: %s <file>...\n", name);
  std::printf("Unpacks each crunched file into a file beside it named <file>.out.\n");
  printOptionLines(stdout, "", " ", 11, {kHelpOption, kVersionOption});
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv, "uncrunch", printUsageText);
  checkRoom(argc, argv);
  bool allDone = true;
  for (int i = skipEndOfOptions(argc, argv, 1); i < argc; ++i) {
    if (!uncrunchFile(argv[i], namedLater(std::string(argv[i]) + ".out", i + 1, argc, argv))) {
      allDone = false;
    }
  }
  exitProgram(allDone ? 0 : 1);
}
