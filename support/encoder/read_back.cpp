// Reading back a file that the tool or its encoder wrote.
#include "support/encoder/encoder.h"
#include "support/core/filecopy.h"
#include "support/core/input_file.h"

uint64_t appendReadBack(FILE* to, const std::string& path) {
  const InputFile from(path, &kReadBackFailure);
  return copyToEnd(from.stream(), to);
}
