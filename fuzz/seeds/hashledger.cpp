// Digest lists with comments, sections, entries of every field count and
// names the maps do not know.
#include "seeds.h"

namespace {

void make(const SeedSet& seeds) {
  seeds.add("sections",
            "# digests\n\nFirst Game\n\tx\tAmiga\ten\tabc\tgame1\n\ty\tDOS\tde\t0bc\tgame1\textra\n"
            "Second Game\n\tz\tMac\tAll?\tf00\tgame2\n\tshort\tDOS\ten\n");
  seeds.add("unknown-names", "S\n\tl\tamiga\txx\td41d8cd98f00b204e9800998ecf8427e\tt\n\r\n\t\t\tMac\t\ten\n");
  seeds.add("quotes", "Sec <&>\n\tlabel \"q\"\tWindows\tjp\tab\\c$d\tt%s\n");
  seeds.add("entry-first", "\tx\tAmiga\ten\tabc\tgame1\n");
}

const SeedRegistrar registrar("hashledger", make);

}  // namespace
