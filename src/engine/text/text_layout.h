#pragma once
// The walk over a string's code points that draw_text, text_width and wrap_text share: each
// UTF-8 unit (utf8.h) with the glyph that draws it, and the pen moved by its advance and the
// kerning of it and the next unit. Ill-formed subparts stand for the replacement code point;
// code points the font lacks keep their code (no pair names them) and draw the replacement.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/utf8.h"
#include "zsprite/text.h"

namespace zsprite::detail {

inline const TFontGlyph* find_glyph(const TFont& font, char32_t code) {
  if (code < font.latin1.size()) {
    const uint32_t at = font.latin1[code];
    return at ? &font.glyphs[at - 1] : nullptr;
  }
  auto it = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code,
                             [](const TFontGlyph& g, char32_t c) { return g.code < c; });
  return it != font.glyphs.end() && it->code == code ? &*it : nullptr;
}

// A unit of the string: bytes [begin, begin + bytes), the code point it stands for and the
// glyph drawn for it.
struct TextUnit {
  char32_t code;
  const TFontGlyph* glyph;
  size_t begin;
  uint32_t bytes;
  bool valid;  // a well-formed sequence, not an ill-formed subpart
};

class TextUnits {
 public:
  TextUnits(const TFont& font, std::string_view utf8, size_t from = 0)
      : font_(font),
        start_(reinterpret_cast<const unsigned char*>(utf8.data())),
        at_(start_ + from),
        end_(start_ + utf8.size()) {}

  bool done() const { return at_ == end_; }

  // The next unit; only when !done().
  TextUnit next() {
    const Utf8Unit u = decode_utf8(at_, end_);
    const TFontGlyph& replacement = font_.glyphs[font_.replacement_index];
    TextUnit t{u.valid ? u.code : replacement.code, nullptr, size_t(at_ - start_), u.bytes,
               u.valid};
    const TFontGlyph* g = u.valid ? find_glyph(font_, t.code) : &replacement;
    t.glyph = g ? g : &replacement;
    at_ += u.bytes;
    return t;
  }

 private:
  const TFont& font_;
  const unsigned char* start_;
  const unsigned char* at_;
  const unsigned char* end_;
};

// font_kerning(left.code, right); the pairs of a code are found from its glyph.
inline int32_t kerning_after(const TFont& font, const TextUnit& left, char32_t right) {
  const TFontGlyph& g = *left.glyph;
  if (g.kerning_count == 0 || g.code != left.code) return 0;
  const TKerningPair* first = font.kerning.data() + g.kerning_first;
  const TKerningPair* last = first + g.kerning_count;
  const TKerningPair* it = std::lower_bound(
      first, last, right, [](const TKerningPair& k, char32_t c) { return k.right < c; });
  return it != last && it->right == right ? it->amount : 0;
}

// Calls at_pen(pen, unit) for every unit, pen the offset x_k - x; returns x_n - x.
template <class AtPen>
int64_t walk_text(const TFont& font, std::string_view utf8, AtPen&& at_pen) {
  TextUnits units(font, utf8);
  if (units.done()) return 0;
  int64_t pen = 0;
  TextUnit unit = units.next();
  for (;;) {
    at_pen(pen, unit);
    pen += unit.glyph->glyph.advance;
    if (units.done()) return pen;
    const TextUnit next = units.next();
    pen += kerning_after(font, unit, next.code);
    unit = next;
  }
}

inline int32_t saturate_int32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace zsprite::detail
