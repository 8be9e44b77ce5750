// The black-box harness's own files: the sandbox's files, the fake
// encoders' records and the sounds, on every system the tests run on.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "sandbox.h"
#include "sandbox_io.h"
#include "support/sound/sound_verify.h"

namespace fs = std::filesystem;

namespace harness {

// Read in one piece: the tests read data files of several megabytes.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The file was opened at its end, so the position is its size; the string is allocated once and
  // filled after going back to the start.
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// Turns "\t" into a tab and "\n" into a line feed; a backslash before another character yields
// that character, so a doubled backslash becomes one. A lone backslash at the very end is kept.
std::string unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char c = field[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Splits first and unescapes each field afterwards, so an escaped tab within an argument does not
// divide it. An empty line gives one empty field.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // For the last field tab is npos, and the count stays far larger than what is left, so substr
    // takes the rest of the line.
    fields.push_back(unescape(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string fakeEncoded(const std::string& encoder, const std::string& input) {
  return encoder + "(" + input + ")";
}

void Sandbox::write(const std::string& relative, const std::string& bytes) const {
  const fs::path p = path(relative);
  // Creates missing parents, so a test can write "a/b/c" without calling makeDir first.
  fs::create_directories(p.parent_path());
  spit(p.string(), bytes);
}

std::string Sandbox::read(const std::string& relative) const { return slurp(path(relative)); }

bool Sandbox::exists(const std::string& relative) const { return fs::exists(path(relative)); }

void Sandbox::makeDir(const std::string& relative) const { fs::create_directories(path(relative)); }

std::map<std::string, std::string> Sandbox::files() const {
  std::map<std::string, std::string> result;
  for (const auto& entry : fs::recursive_directory_iterator(work_)) {
    // This test follows symbolic links, so a link to a regular file is included with its target's
    // bytes. Pipes and devices are left out; opening a pipe without a writer would block.
    if (entry.is_regular_file()) {
      // The generic form has forward slashes on every system, so expected names can be the same
      // everywhere.
      result[fs::relative(entry.path(), work_).generic_string()] = slurp(entry.path().string());
    }
  }
  return result;
}

std::vector<std::string> Sandbox::fileNames() const {
  std::vector<std::string> names;
  // The names come out sorted, as the map keeps them.
  for (const auto& [name, bytes] : files()) names.push_back(name);
  return names;
}

std::vector<EncoderCall> Sandbox::encoderCalls() const {
  std::vector<EncoderCall> calls;
  const std::string log = control_ + "/calls.log";
  // No log means that no call was recorded, which gives an empty list rather than an error.
  if (!fs::exists(log)) return calls;
  const std::string text = slurp(log);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    EncoderCall call;
    call.args = splitTabs(text.substr(start, end - start));
    // Records are numbered from 1 in the order of the log: for the first line calls is still
    // empty, so its input is "input-1".
    call.input = slurp(control_ + "/input-" + std::to_string(calls.size() + 1));
    calls.push_back(std::move(call));
    start = end + 1;
  }
  return calls;
}

bool caseSensitiveNames() {
  // Tried out once per process on a real sandbox, then remembered: if "NAME" is found after
  // writing "name", case does not count.
  static const bool sensitive = [] {
    const Sandbox probe;
    probe.write("name", "");
    return !probe.exists("NAME");
  }();
  return sensitive;
}

std::string withoutLameNotes(const std::string& err) {
  const std::string note =
      "WARNING: libsndfile may ignore -r and perform fseek's on the input.\n"
      "Compile without libsndfile if this is a problem.\n";
  std::string rest = err;
  // Removes each occurrence, since several encoder calls may each have printed the note.
  for (size_t at; (at = rest.find(note)) != std::string::npos;) rest.erase(at, note.size());
  return rest;
}

namespace {

ByteReader viewOf(const std::string& bytes) { return ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

}  // namespace

PcmSound waveSound(const std::string& wave) {
  PcmSound sound;
  const std::string bad = readWavePcm(viewOf(wave), sound);
  // The reader reports a problem as text, empty on success; here it becomes an exception, so
  // callers get only a sound that was read.
  if (!bad.empty()) throw std::runtime_error("not a WAVE file of PCM: " + bad);
  return sound;
}

PcmSound rawSound(const std::string& raw, const PcmFormat& format) {
  PcmSound sound;
  const std::string bad = readRawPcm(viewOf(raw), format, sound);
  if (!bad.empty()) throw std::runtime_error(bad);
  return sound;
}

std::string mismatch(Codec codec, const PcmSound& source, const std::string& encoded) {
  Sandbox scratch;
  // Whatever is neither Mp3 nor Vorbis is stored as FLAC. The scratch sandbox removes the file on
  // return.
  const char* name = codec == Codec::Mp3 ? "encoded.mp3" : codec == Codec::Vorbis ? "encoded.ogg" : "encoded.flac";
  spit(scratch.path(name), encoded);
  return verifyDecoded(codec, MemorySource(source), scratch.path(name), uint64_t{1} << 30);
}

}  // namespace harness
