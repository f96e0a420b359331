#pragma once
// The font file (.zfont): which picture of a set draws each code point. Little-endian, nothing
// aligned:
//
//   offset       size   field
//   0            4      "ZFNT"
//   4            2      version: 1
//   6            2      line_height: 1..32767, baseline to baseline
//   8            2      ascent: 0..32767, top of a line to its baseline
//   10           4      replacement: the code point drawn for missing glyphs and bad UTF-8
//   14           4      G: glyph records
//   18           4      K: kerning records
//   22           1      N: length of the picture set's file name, 1..255
//   23           N      the set's file name, in the font file's directory: no '/', '\', NUL,
//                       not "." or ".."
//   23 + N       8 G    glyphs, codes ascending:   code (4), pic_id (2), advance (2, signed)
//   23 + N + 8G  10 K   kerning, (left, right) ascending: left (4), right (4), amount (2, signed)
//
// The file ends right after the last record. Codes are Unicode scalar values (at most
// U+10FFFF, no surrogates); pic_id counts from 1 within the set; the replacement and both
// members of every pair have glyphs.
#include <cstddef>
#include <cstdint>

namespace zsprite::detail::font_file {

inline constexpr char magic[4] = {'Z', 'F', 'N', 'T'};
inline constexpr uint16_t version = 1;
inline constexpr size_t header_bytes = 23;
inline constexpr size_t glyph_bytes = 8;
inline constexpr size_t kerning_bytes = 10;
inline constexpr int32_t max_metric = 32767;

inline bool is_scalar_value(uint32_t code) {
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// A name of the font's directory that opens no other directory.
inline bool is_plain_file_name(const char* name, size_t length) {
  if (length == 0 || (length == 1 && name[0] == '.') ||
      (length == 2 && name[0] == '.' && name[1] == '.'))
    return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] == '/' || name[i] == '\\' || name[i] == '\0') return false;
  return true;
}

}  // namespace zsprite::detail::font_file
