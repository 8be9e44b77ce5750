// Files as the recognisers see them.
#include "recognise/probe.h"

#include <sys/types.h>

#include <cstdio>

#include "support/core/pathname.h"

Probe::Probe(const std::string& path)
    : file_(path, nullptr, InputFile::Irregular::Report), path_(path), folder_(directoryPart(path)),
      name_(namePart(path)) {
  if (!file_.isOpen()) return;
  size_ = file_.size();
  ok_ = read(0, size_ < kHeadSize ? size_ : kHeadSize, head_);
}

// Plain reads, not the tools' checked ones: a file that changes while it is
// looked at is only not recognised.
bool Probe::read(uint64_t offset, uint64_t length, std::vector<uint8_t>& into) const {
  if (!file_.isOpen() || offset > size_ || length > size_ - offset || offset > INT64_MAX) return false;
  into.resize(static_cast<size_t>(length));
  if (length == 0) return true;
  FILE* stream = file_.stream();
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(into.data(), 1, into.size(), stream) == into.size();
}

std::string Probe::besides(const std::string& name) const {
  return folder_ == "." ? name : pathIn(folder_, name);
}
