// Walking folders and recognising their files.
#include "walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/core/diagnostics.h"
#include "support/core/pathname.h"

namespace fs = std::filesystem;

namespace {

// A child's path as the user would write it: no "./" before the names of
// the current folder, no doubled separator, the separator the folder was
// given with.
std::string childPath(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return nameStart(folder) == folder.size() ? folder + name : pathIn(folder, name);
}

class Walk {
 public:
  explicit Walk(Findings& findings) : findings_(findings) {}

  void file(const std::string& path) {
    ++findings_.filesLookedAt;
    std::vector<Claim> claims = claimsOn(Probe(path));
    if (claims.empty()) return;
    // A file is of one kind; the files of a game folder all stand for the folder.
    Claim& claim = claims.front();
    const bool seen = std::any_of(findings_.claims.begin(), findings_.claims.end(), [&](const Claim& other) {
      return other.path == claim.path && other.kind == claim.kind;
    });
    if (!seen) findings_.claims.push_back(std::move(claim));
  }

  void folder(const std::string& path) {
    std::error_code error;
    std::vector<std::pair<std::string, fs::file_type>> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      entries.emplace_back(it->path().filename().string(), it->symlink_status(typeError).type());
    }
    if (error) {
      printWarning("cannot read the folder %s: %s", path.c_str(), error.message().c_str());
      findings_.allFound = false;
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, type] : entries) {
      if (type == fs::file_type::directory) folder(childPath(path, name));
      if (type == fs::file_type::regular) file(childPath(path, name));
    }
  }

 private:
  Findings& findings_;
};

}  // namespace

Findings findInputs(const std::vector<std::string>& paths) {
  Findings findings;
  Walk walk(findings);
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::directory) {
      walk.folder(path);
    } else if (type == fs::file_type::regular) {
      walk.file(path);
    } else {
      printWarning("%s is neither a file nor a folder", path.c_str());
      findings.allFound = false;
    }
  }
  return findings;
}
