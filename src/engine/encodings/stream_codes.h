#pragma once
// The control bytes of the three run grammars. The tables of the grammars and their readers
// are in alpha_runs.h ('A'), palette_run_reader.h ('C', 'X') and mask_runs.h ('S', 'M'); the
// readers and the writer spell the codes with these names.
#include <cstdint>

#include "zsprite/encodings.h"

namespace zsprite::detail {

// 'C' and 'X': a byte below opaque is a transparent run of that many pixels; otherwise
// count_bits hold the run's length and the literal bit tells a literal run (that many index
// bytes follow) from a fill run (one index byte follows).
namespace palette_code {
constexpr uint8_t opaque = 0x80;
constexpr uint8_t literal = 0x40;
constexpr uint8_t count_bits = 0x3F;
constexpr uint8_t longest_opaque = count_bits;
constexpr uint8_t longest_transparent = 0x7F;
}  // namespace palette_code

// 'S' and 'M': the inside bit marks an inside run, count_bits hold its length either way.
namespace mask_code {
constexpr uint8_t inside = 0x80;
constexpr uint8_t count_bits = 0x7F;
constexpr uint8_t longest = count_bits;
}  // namespace mask_code

// 'A': a byte with the pixel bit is one pixel (opacity in opacity_bits, a colour word
// follows; at replacing_opacity its colour replaces the destination's); any other byte is a
// transparent run of that many pixels, except 0, a run of zero_run_length.
namespace alpha_code {
constexpr uint8_t pixel = 0x80;
constexpr uint8_t opacity_bits = 0x0F;
constexpr uint8_t replacing_opacity = 8;
constexpr uint8_t longest_transparent = 0x7F;
constexpr int32_t zero_run_length = 128;
}  // namespace alpha_code

// The key colour of 'C', for the kernels' spelling.
using zsprite::key_colour;

}  // namespace zsprite::detail
