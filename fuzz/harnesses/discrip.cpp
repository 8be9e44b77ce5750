// discrip's resource extraction on a resource of fuzzed bytes. The whole
// tool accepts one image, known by its CRC-32, so the harness enters where
// that image's bytes are parsed: extract_resource with a table record of the
// type and length given by the first three bytes (type, LE length), and the
// rest as the image, the resource at its start.
#include <cstdio>

#include "harness.h"
#include "support/core/input_file.h"
#include "support/resource/resource_files.h"
#include "support/resource/resource_io.h"
#include "tools/discrip/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const ResourceRecord record = {{0}, {static_cast<uint16_t>(data[1] | data[2] << 8)}, data[0] % 8u};
  fuzzing::run([&] {
    version_index = 0;
    fuzzing::writeFile("track2.iso", data + 3, size - 3);
    const InputFile image("track2.iso");
    WrittenFile out = WrittenFile::output("01.LFL", &kRoomFileFailure);
    extract_resource(image.stream(), out.stream(), &record);
    out.commit();
  });
  return 0;
}
