// Crunched files of every token form, made by the tests' cruncher and by
// hand.
#include "crunch.h"
#include "seeds.h"

namespace {

void make(const SeedSet& seeds) {
  seeds.add("text", crunch("the quick brown fox jumps over the lazy dog; the quick brown fox again"));
  std::string mixed;
  // Every seventh byte is i cut to 8 bits and the rest cycle through a, b and c: i = 8 gives 'c',
  // i = 259 gives byte 3. Short repeats are so broken up by changing bytes.
  for (int i = 0; i < 600; ++i) mixed += static_cast<char>(i % 7 == 0 ? i : 'a' + i % 3);
  seeds.add("mixed", crunch(mixed));
  seeds.add("long-run", crunch(std::string(700, 'r')));
  // The sum given to file() is 34, the bytes that the tokens above it yield together, so a token
  // added or resized changes it too.
  seeds.add("every-form", CrunchStream()
                              .literal("abcd")
                              .copy2(2)
                              .copy3(3)
                              .copy4(4)
                              .longCopy(9, 5)
                              .literal(std::string(12, 'L'))
                              .file(4 + 2 + 3 + 4 + 9 + 12));
  seeds.add("empty", CrunchStream().file(0));
}

const SeedRegistrar registrar("uncrunch", make);

}  // namespace
