// Refusals of tools that write fixed-name files beside their input.
#include "support/core/unsafe_names.h"

#include <cstdio>

#include "support/core/diagnostics.h"
#include "support/core/directory_lock.h"
#include "support/core/pathname.h"

namespace {

// Each format passed here holds a single %s, which the name fills. Since this never returns, the
// first test that matches decides which message is printed.
[[noreturn]] void refuse(const char* format, const std::string& name) {
  endRun(Ending{format, Stream::Out, 1}, name.c_str());
}

}  // namespace

void refuseUnsafeNames(const std::string& input, const std::string& output,
                       const std::vector<std::string>& runTemporaries) {
  std::vector<std::string> temporaries = runTemporaries;
  // Added to a copy because the caller's list is const, so both loops below test the lock file
  // too.
  temporaries.push_back(kLockName);
  for (const std::string& temporary : temporaries) {
    if (sameLocation(input, temporary)) {
      refuse("The input file %s is one of the temporary files of this tool\n", input);
    }
  }
  if (output.empty()) return;
  for (const std::string& temporary : temporaries) {
    if (sameLocation(output, temporary)) {
      refuse("The output file %s would be one of the temporary files of this tool\n", output);
    }
  }
  // Reached only when neither name is a temporary file, so a name that is both gets the message
  // about temporaries.
  if (sameLocation(input, output)) {
    refuse("The output file %s would overwrite the input file\n", output);
  }
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  // Dots within a longer name pass: "..a" is accepted, while "../a" and "c:a" are not.
  return name.find_first_of("/\\:") == std::string::npos;
}
