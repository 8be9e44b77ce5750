// romrip's resource extraction on a resource of fuzzed bytes. The whole
// tool accepts only the four releases known by their CRC-32, so the harness
// enters where their bytes are parsed: extract_resource with a table record
// of the type and length given by the first three bytes (type, LE length),
// for the release given by the fourth, and the rest as the PRG data after
// a 16-byte image header, the resource at its start.
#include <cstdio>
#include <string>

#include "harness.h"
#include "support/core/input_file.h"
#include "support/resource/resource_files.h"
#include "support/resource/resource_io.h"
#include "tools/romrip/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint16_t length = static_cast<uint16_t>(data[1] | data[2] << 8);
  const ResourceRecord record = {{0, 0, 0, 0}, {length, length, length, length}, data[0] % 16u};
  const std::string image = std::string("NES\x1A\x08", 5) + std::string(11, '\0') +
                            std::string(reinterpret_cast<const char*>(data + 4), size - 4);
  fuzzing::run([&] {
    version_index = data[3] % 4;
    use_resource_io_form(ResourceIoForm::Complemented);
    fuzzing::writeFile("mm.nes", image);
    const InputFile in("mm.nes");
    WrittenFile out = WrittenFile::output("01.LFL", &kRoomFileFailure);
    extract_resource(in.stream(), out.stream(), &record);
    out.commit();
  });
  return 0;
}
