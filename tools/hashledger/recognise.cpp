// Recognises digest lists: text of whole lines, a section line before the
// first entry line, and entry lines whose digest, where there is one, is 32
// hexadecimal digits, at least one of them with a digest.
#include <string_view>

#include "entry.h"
#include "recognise/recogniser.h"

namespace {

// Reads a probed file whole, checks it in a single pass and, when it passes, fills in the claim
// with the command's arguments, the input name and the output name. The checks go from cheap to
// costly: size, then bytes, then lines through parseEntry. The first one that fails returns false
// and leaves the claim untouched.
const Kind kDigestList = {"digest-list", "a digest list", "hashledger"};

constexpr uint64_t kMostText = 16 << 20;

bool isText(const std::vector<uint8_t>& bytes) {
  for (const uint8_t c : bytes) {
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
  }
  return !bytes.empty() && bytes.back() == '\n';
}

bool isDigest(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool recogniseList(const Probe& file, Claim& claim) {
  std::vector<uint8_t> bytes;
  if (file.size() > kMostText || !file.read(0, file.size(), bytes) || !isText(bytes)) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool section = false;
  bool digests = false;
  for (size_t start = 0; start < text.size();) {
    // isText has made sure that the last byte is a line feed, so find succeeds here. Otherwise
    // npos + 1 would wrap to 0 and the loop would never end.
    const size_t end = text.find('\n', start) + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    if (line[0] == '#' || isBlankLine(line)) continue;
    if (line[0] != '\t') {
      section = true;
      continue;
    }
    const Entry entry = parseEntry(line.substr(1));
    if (!section || (entry.md5 && !isDigest(*entry.md5))) return false;
    digests = digests || entry.md5.has_value();
  }
  if (!digests) return false;
  const std::string& name = file.name();
  const size_t dot = name.rfind('.');
  claim = claimInFolder(kDigestList, file, {"--c++"});
  claim.input = name;
  // Only the last extension is replaced: "a.b.txt" gives "a.b.h". A name with no dot, or only a
  // leading one such as ".list", is kept whole: ".list.h".
  claim.output = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".h";
  return true;
}

}  // namespace

extern const Recogniser kDigestListRecogniser = {kDigestList, recogniseList};
