#pragma once
// Text from bitmap fonts. A font is a picture set with one picture per character and a font
// file (.zfont, docs/formats.md) that maps code points to pictures, with advances, a line
// height, an ascent, a replacement character and kerning pairs. Glyphs are drawn with
// draw_pic_ex, so every encoding, drawing form and kernel level serves them as any picture.
//
// The rule of draw_text: for the code points c0, c1, ... of the UTF-8 string in order, it
// draws draw_pic_ex(layer, x_k, y, font_pictures(font), glyph(c_k).pic_id, palette, params)
// with x_0 = x and x_(k+1) = x_k + glyph(c_k).advance + font_kerning(font, c_k, c_(k+1)), and
// returns x_n - x. glyph(c) is font_glyph's, or the replacement's for a code point the font
// lacks. Each maximal subpart of an ill-formed sequence (as the Unicode standard defines it for
// U+FFFD substitution) is one code point: font_replacement(font). The hot spot of a glyph is
// the pen position on the baseline.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zsprite/draw_params.h"
#include "zsprite/export.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// One character of a font: its picture in the font's set and how far it moves the pen.
struct TGlyph {
  uint16_t pic_id;
  int32_t advance;
};

/// A glyph of a font with its code point and its kerning pairs (as their left member).
struct TFontGlyph {
  char32_t code = 0;
  TGlyph glyph{0, 0};
  uint32_t kerning_first = 0, kerning_count = 0;  ///< a range of TFont::kerning
};

/// A kerning pair: the pen moves by amount more between left and right.
struct TKerningPair {
  char32_t left = 0, right = 0;
  int32_t amount = 0;
};

/// A loaded font. Owns its picture set. The fields are the loader's (ascending codes, pairs
/// ascending by left then right, every one checked); read them through the functions below.
struct TFont {
  std::unique_ptr<TPicSet> pictures;
  std::vector<TFontGlyph> glyphs;
  std::vector<TKerningPair> kerning;
  std::array<uint32_t, 256> latin1{};  ///< 1 + index in glyphs of code points 0..255; 0: none
  uint32_t replacement_index = 0;      ///< index in glyphs of the replacement character
  int32_t line_height = 0, ascent = 0;
};

/// Loads the font file data_path + name and the picture set it names (a file in the same
/// directory). nullptr when either cannot be opened or is refused; then *why, when given, holds
/// one line naming the file and the problem.
ZSPRITE_API std::unique_ptr<TFont> load_font(const std::string& name, std::string* why = nullptr);
/// load_font from the bytes of a font file and its picture set, already loaded; the set name
/// the file holds is not opened. file_name is used in the error line only.
ZSPRITE_API std::unique_ptr<TFont> load_font_from_memory(const uint8_t* bytes, size_t size,
                                                         std::unique_ptr<TPicSet> pictures,
                                                         const std::string& file_name,
                                                         std::string* why = nullptr);

// Every function below raises EPicException("FUNCTION: font=nil") for a null font.

/// The glyph of code; false (and *glyph unchanged) when the font has none.
ZSPRITE_API bool font_glyph(const TFont* font, char32_t code, TGlyph* glyph);
/// The code point drawn for code points the font lacks and for ill-formed UTF-8; the font
/// always has its glyph.
ZSPRITE_API char32_t font_replacement(const TFont* font);
/// The extra pen movement between left and right; 0 for a pair the font does not list.
ZSPRITE_API int32_t font_kerning(const TFont* font, char32_t left, char32_t right);
/// The distance between the baselines of two lines.
ZSPRITE_API int32_t font_line_height(const TFont* font);
/// The distance from the top of a line to its baseline: text whose top is at t is drawn at
/// y = t + font_ascent(font).
ZSPRITE_API int32_t font_ascent(const TFont* font);
/// The font's picture set (owned by the font).
ZSPRITE_API const TPicSet* font_pictures(const TFont* font);

/// Draws utf8 with its first pen position at (x, y) on the baseline, by the rule at the top
/// of this header; returns the advance x_n - x (saturated to the int32 range). An empty string
/// draws nothing and returns 0. The arguments are checked first, whatever the string holds:
/// draw_pic_ex's messages with "draw_text: " in front ("draw_text: dest_layer=nil").
ZSPRITE_API int32_t draw_text(TLayer* layer, int32_t x, int32_t y, const TFont* font,
                              const TPalette16* palette, std::string_view utf8,
                              const TDrawParams& params = {});
/// What draw_text returns for utf8, without drawing.
ZSPRITE_API int32_t text_width(const TFont* font, std::string_view utf8);

/// One line of wrapped text: bytes [begin, begin + length) of the string.
struct TTextLine {
  size_t begin = 0, length = 0;
};

/// Cuts utf8 into lines no wider than width (text_width of each line), greedily: a line ends
/// at U+000A (which belongs to no line), else before the code point that would make it wider
/// than width: at the last space (U+0020) of the line, the spaces there dropped, or, in a word
/// wider than width, between code points (at least one a line). Spaces after a cut are dropped
/// too. An empty string is no line; a string ending in U+000A ends with an empty line.
ZSPRITE_API std::vector<TTextLine> wrap_text(const TFont* font, std::string_view utf8,
                                             int32_t width);
/// Draws the lines of wrap_text(font, utf8, width), line k with draw_text at
/// (x, y + k * font_line_height(font)); returns the number of lines. Allocates nothing; the
/// arguments are checked as draw_text checks them, also for an empty string.
ZSPRITE_API int32_t draw_text_wrapped(TLayer* layer, int32_t x, int32_t y, const TFont* font,
                                      const TPalette16* palette, std::string_view utf8,
                                      int32_t width, const TDrawParams& params = {});

/// What a font file holds, to write one (write_font).
struct TFontFile {
  std::string pictures_file;  ///< the set's file name, in the font file's directory
  int32_t line_height = 0;    ///< 1..32767
  int32_t ascent = 0;         ///< 0..32767
  char32_t replacement = 0;   ///< one of glyphs' codes
  struct Glyph {
    char32_t code;
    uint16_t pic_id;
    int16_t advance;
  };
  std::vector<Glyph> glyphs;       ///< any order; codes distinct
  std::vector<TKerningPair> kerning;  ///< any order; pairs distinct, amounts in int16
};

/// The bytes of a font file (glyphs and pairs sorted). Throws std::invalid_argument for what
/// the loader would refuse of the file itself (a name that is not a plain file name, a code
/// point past U+10FFFF or a surrogate, a repeated code or pair, a pair or replacement without a
/// glyph, a value out of its range); picture ids are checked by the loader against the set.
ZSPRITE_API std::vector<uint8_t> write_font(const TFontFile& font);

}  // namespace zsprite
