// Crunched game files for the uncrunch demo: a script text, a tile map of
// long repeats, and a file cut short.
#include <string>

#include "crunch.h"
#include "samples.h"

namespace {

std::string scriptText() {
  const char* lines[] = {
      "The door is locked.\n", "You open the chest. It is empty.\n", "The guard is asleep.\n",
      "You pick up the key.\n", "The door is open.\n",
  };
  std::string text;
  for (int i = 0; i < 400; ++i) text += lines[(i * 7 + i / 5) % 5];
  return text;
}

std::string tileMap() {
  std::string map;
  for (int row = 0; row < 64; ++row) {
    for (int column = 0; column < 64; ++column) map += static_cast<char>(row % 8 == 0 || column % 16 == 0 ? 1 : 0);
  }
  return map;
}

void makeCrunchedFiles(const std::string& dir) {
  writeSample(dir, "script.pak", crunch(scriptText()));
  writeSample(dir, "tiles.pak", crunch(tileMap()));
  // The first 64 bytes of the stream are missing.
  writeSample(dir, "broken.pak", crunch(scriptText()).substr(64));
}

const SampleRegistrar registrar("uncrunch", makeCrunchedFiles);

}  // namespace
