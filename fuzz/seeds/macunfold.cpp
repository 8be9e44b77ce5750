// Data files with members, with none, and with a name that fills its field.
#include "mac_data.h"
#include "seeds.h"

namespace {

void make(const SeedSet& seeds) {
  seeds.add("two-members", macDataFile({{"README.TXT", "hello"}, {"Game.DAT", std::string(30, 'g')}}));
  seeds.add("no-members", macDataFile({}));
  seeds.add("empty-member", macDataFile({{"EMPTY", ""}}));
  seeds.add("full-name", macDataFile({{std::string(32, 'N'), "abc"}}));
}

const SeedRegistrar registrar("macunfold", make);

}  // namespace
