// A digest list for the hashledger demo: two sections, a comment, an entry
// without a digest and a platform name the tool does not know.
#include "samples.h"

namespace {

void makeDigestList(const std::string& dir) {
  writeSample(dir, "digests.txt",
              "# Game data files and their MD5 digests\n"
              "Castle of Riddles\n"
              "\tFloppy\tDOS\ten\t5a0a2e0e3e8e21e8d6e9b1d5c3c1f6a2\tcastle\n"
              "\tFloppy\tAmiga\tde\t0b1f1d8f2f0a2e4c1e5b4a9d8c7f6e5d\tcastle\tcompressed\n"
              "\tCD\tWindows\tfr\t9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b\tcastle-cd\n"
              "\n"
              "Lighthouse Keeper\n"
              "\tDemo\tMac\ten\n"
              "\tTalkie\tC64\tit\t1f2e3d4c5b6a79880716253443526170\tlighthouse\n");
}

const SampleRegistrar registrar("hashledger", makeDigestList);

}  // namespace
