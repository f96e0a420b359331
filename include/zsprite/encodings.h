#pragma once
// The six picture encodings and what differs between them. Every rule that depends on the
// encoding letter (whether a draw reads a palette, whether the picture's offsets apply, which
// stream grammar the pictures use) is a field of the encoding's Encoding in this table;
// callers ask it instead of comparing letters.
#include <array>
#include <cstdint>

#include "zsprite/export.h"

namespace zsprite {

// The stream grammars; the byte tables are in docs/formats.md.
enum class Grammar : uint8_t {
  alpha_runs,    // 'A': one-pixel codes with an opacity and a colour word, transparent runs
  palette_runs,  // 'C', 'X': transparent, fill and literal runs of palette indices
  mask_runs,     // 'M', 'S': inside and outside runs
  raw_indices,   // 'Q': one palette index a pixel, index 0 transparent
};

struct Encoding {
  char letter;
  const char* name;      // a few words for listings: "alpha-blended runs"
  bool reads_palette;    // draws take their colours from a TPalette16
  bool applies_offsets;  // the picture's (ox, oy) move it; 'M' is placed at (x, y)
  bool takes_colour;     // opacity and colour modulation apply to what it draws
  Grammar grammar;
  bool index_zero_transparent;  // palette index 0 is never drawn, so a picture's colours use 1..255
  bool draws_bytes;             // writes one byte a pixel (0xFF inside), not 16-bit colours
};

// The row of an encoding letter, or nullptr when the byte names no encoding.
ZSPRITE_API const Encoding* find_encoding(uint8_t letter);

// Every encoding, in letter order: 'A', 'C', 'M', 'Q', 'S', 'X'.
ZSPRITE_API const std::array<Encoding, 6>& encodings();

// Shorthands for the questions callers ask most; false for a byte that names no encoding.
ZSPRITE_API bool encoding_reads_palette(uint8_t letter);

// 'C' stores a pixel only where the destination holds this colour (in either colour mode).
inline constexpr uint16_t key_colour = 0x001F;

}  // namespace zsprite
