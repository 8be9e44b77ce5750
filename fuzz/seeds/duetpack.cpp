// Speech clusters of packed samples: literal and repeated runs, an absent
// sample, a "data" tag late in its header.
#include "seeds.h"
#include "speech_cluster.h"

namespace {

using speech::cluster;
using speech::packed;

void make(const SeedSet& seeds) {
  seeds.add("samples", cluster({packed(12, {2, 100, -200, -3, 7, 0}), "", packed(40, {-20, 5, 1, 9}, 99)}));
  seeds.add("long-repeat", cluster({packed(2 * 32768, {-32768, 0x0101, 3, 1, 2, 3})}, {12, 1, 2}, 2));
  seeds.add("no-samples", cluster({}));
}

const SeedRegistrar registrar("duetpack", make);

}  // namespace
