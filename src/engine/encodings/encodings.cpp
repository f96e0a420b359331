// The public table of the six encodings (zsprite/encodings.h): an Encoding each, with what
// differs between them.
#include "zsprite/encodings.h"

namespace zsprite {
namespace {

// clang-format off
constexpr std::array<Encoding, 6> table{{
//  letter name                           palette offsets colour  grammar                index0 bytes
  {'A', "alpha-blended runs",             false,  true,   true,  Grammar::alpha_runs,   false, false},
  {'C', "palette runs onto the key colour", true, true,   true,  Grammar::palette_runs, false, false},
  {'M', "byte mask runs",                 false,  false,  false, Grammar::mask_runs,    false, true},
  {'Q', "raw palette indices",            true,   true,   true,  Grammar::raw_indices,  true,  false},
  {'S', "shadow runs",                    false,  true,   false, Grammar::mask_runs,    false, false},
  {'X', "palette runs",                   true,   true,   true,  Grammar::palette_runs, false, false},
}};
// clang-format on

}  // namespace

const Encoding* find_encoding(uint8_t letter) {
  for (const Encoding& e : table)
    if (static_cast<uint8_t>(e.letter) == letter) return &e;
  return nullptr;
}

const std::array<Encoding, 6>& encodings() { return table; }

bool encoding_reads_palette(uint8_t letter) {
  const Encoding* e = find_encoding(letter);
  return e && e->reads_palette;
}

}  // namespace zsprite
