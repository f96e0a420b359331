#pragma once
// An outline font rasterised with FreeType into a picture set and a font file: one picture per
// code point, placed so that its hot spot is the pen position on the baseline. Built only with
// FreeType (ZSPRITE_FREETYPE).
#include <cstdint>
#include <string>
#include <vector>

namespace zsprite::cli {

struct RasterisedFont {
  std::vector<uint8_t> pic_set;    // NAME.gmx
  std::vector<uint8_t> font_file;  // NAME.zfont, naming the set
  std::vector<uint8_t> palette;    // NAME.p16 for 'C' and 'X': index 1 white; empty for 'A'
  size_t glyphs = 0, kerning_pairs = 0;
  bool replacement_is_notdef = false;  // the font has no U+FFFD: its .notdef box stands for it
};

// The code points rasterised: printable Latin-1 (U+0020..U+007E, U+00A0..U+00FF), U+20AC and
// U+FFFD, those the font has.
std::vector<char32_t> rasterised_codes();

// font_bytes: a file FreeType opens (TrueType, OpenType, ...). size_px: the em in pixels.
// encoding 'A' keeps the anti-aliased coverage in eighths; 'C' and 'X' take the pixels of
// coverage 128 or more as palette index 1. set_file_name is what the font file names. False
// with *error a few words when FreeType refuses the font or the size.
bool rasterise_font(const std::vector<uint8_t>& font_bytes, int size_px, char encoding,
                    const std::string& set_file_name, RasterisedFont* out, std::string* error);

}  // namespace zsprite::cli
