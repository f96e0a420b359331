// Drawing and measuring text: the font's accessors, draw_text and text_width over the walk of
// text_layout.h, and wrapping into lines.
//
// draw_text checks its arguments once, as draw_pic_ex would at its first glyph, then draws each
// glyph with the cheapest call that gives draw_pic_ex's pixels: with the default parameters a
// glyph run (glyph_run.h), which draws as draw_pic does (draw_pic_ex's identity is draw_pic),
// and for a font that reads a palette a modulated palette made once per string instead of once
// per glyph (draw_pic_ex folds the modulation into the palette the same way).
#include <string>

#include "draw/draw_checks.h"
#include "text/glyph_run.h"
#include "text/text_layout.h"
#include "transform/pixel_effects.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

const TFont& checked(const TFont* font, const char* function) {
  if (!font) throw EPicException(std::string(function) + ": font=nil");
  return *font;
}

bool is_space(const detail::TextUnit& u) { return u.valid && u.code == U' '; }

// Calls emit(line) for the lines of one paragraph, bytes [begin, end) of text holding no U+000A.
template <class Emit>
void wrap_paragraph(const TFont& font, std::string_view text, size_t begin, size_t end,
                    int64_t width, Emit&& emit) {
  if (begin == end) {
    emit(TTextLine{begin, 0});
    return;
  }
  const std::string_view paragraph = text.substr(0, end);
  size_t line = begin;
  while (line < end) {
    detail::TextUnits units(font, paragraph, line);
    int64_t used = 0;
    size_t content_end = line;            // after the line's last unit that is not a space
    size_t cut = SIZE_MAX, resume = 0;    // the last space to cut at, and where to go on
    detail::TextUnit previous{};
    bool first = true, overflowed = false;
    while (!units.done()) {
      const detail::TextUnit u = units.next();
      const int64_t wider = first ? int64_t{u.glyph->glyph.advance}
                                  : used + detail::kerning_after(font, previous, u.code) +
                                        u.glyph->glyph.advance;
      if (!first && wider > width) {
        if (is_space(u) && content_end > line) {
          cut = content_end, resume = u.begin;
        } else if (cut == SIZE_MAX) {
          cut = u.begin, resume = u.begin;
        }
        overflowed = true;
        break;
      }
      used = wider, previous = u, first = false;
      if (is_space(u)) {
        if (content_end > line) cut = content_end, resume = u.begin;
      } else {
        content_end = u.begin + u.bytes;
      }
    }
    if (!overflowed) {
      emit(TTextLine{line, end - line});
      return;
    }
    emit(TTextLine{line, cut - line});
    line = resume;
    while (line < end && text[line] == ' ') ++line;
  }
}

// Calls emit(line) for each line of wrap_text, in order, allocating nothing.
template <class Emit>
void for_each_line(const TFont& font, std::string_view utf8, int32_t width, Emit&& emit) {
  if (utf8.empty()) return;
  size_t begin = 0;
  for (;;) {
    const size_t newline = utf8.find('\n', begin);
    const size_t end = newline == std::string_view::npos ? utf8.size() : newline;
    wrap_paragraph(font, utf8, begin, end, width, emit);
    if (newline == std::string_view::npos) return;
    begin = newline + 1;
  }
}

}  // namespace

bool font_glyph(const TFont* font, char32_t code, TGlyph* glyph) {
  const TFontGlyph* g = detail::find_glyph(checked(font, "font_glyph"), code);
  if (!g) return false;
  if (glyph) *glyph = g->glyph;
  return true;
}

char32_t font_replacement(const TFont* font) {
  const TFont& f = checked(font, "font_replacement");
  return f.glyphs[f.replacement_index].code;
}

int32_t font_kerning(const TFont* font, char32_t left, char32_t right) {
  const TFont& f = checked(font, "font_kerning");
  const TFontGlyph* g = detail::find_glyph(f, left);
  if (!g) return 0;
  return detail::kerning_after(f, detail::TextUnit{left, g, 0, 0, true}, right);
}

int32_t font_line_height(const TFont* font) { return checked(font, "font_line_height").line_height; }

int32_t font_ascent(const TFont* font) { return checked(font, "font_ascent").ascent; }

const TPicSet* font_pictures(const TFont* font) {
  return checked(font, "font_pictures").pictures.get();
}

int32_t text_width(const TFont* font, std::string_view utf8) {
  const TFont& f = checked(font, "text_width");
  return detail::saturate_int32(detail::walk_text(f, utf8, [](int64_t, const detail::TextUnit&) {}));
}

int32_t draw_text(TLayer* layer, int32_t x, int32_t y, const TFont* font,
                  const TPalette16* palette, std::string_view utf8, const TDrawParams& params) {
  using namespace detail;
  const TFont& f = checked(font, "draw_text");
  const TPicSet* set = f.pictures.get();
  TClip clip;
  const EncodingKernels* kernels = check_draw("draw_text", layer, set,
                                              f.glyphs[f.replacement_index].glyph.pic_id, palette, clip);
  if (!kernels) return 0;  // a loaded font's set always has the replacement's picture
  const Encoding& encoding = kernels->encoding;
  if (params.opacity > 32) throw EPicException("draw_text: opacity > 32");
  const Modulation modulation{params.modulate_r, params.modulate_g, params.modulate_b};
  if (!encoding.takes_colour && (params.opacity != 32 || !modulation.is_identity()))
    throw EPicException("draw_text: opacity or modulation on a set without colours");

  TDrawParams drawn = params;
  const TPalette16* drawn_palette = palette;
  TPalette16 modulated;
  if (encoding.reads_palette && !modulation.is_identity()) {
    for (size_t k = 0; k < modulated.size(); ++k)
      modulated[k] = rgb565 ? modulate_colour<true>((*palette)[k], modulation)
                            : modulate_colour<false>((*palette)[k], modulation);
    drawn_palette = &modulated;
    drawn.modulate_r = drawn.modulate_g = drawn.modulate_b = 255;
  }
  const TTransform& m = drawn.inverse;
  const bool plain = m.xx == 65536 && m.xy == 0 && m.yx == 0 && m.yy == 65536 &&
                     drawn.opacity == 32 && drawn.modulate_r == 255 && drawn.modulate_g == 255 &&
                     drawn.modulate_b == 255 && (drawn.source.dx == 0 || drawn.source.dy == 0);

  auto in_range = [x](int64_t pen) { return x + pen >= INT32_MIN && x + pen <= INT32_MAX; };
  int64_t advance;
  if (plain) {
    GlyphRun run(*layer, clip, *set, *kernels, drawn_palette);
    advance = walk_text(f, utf8, [&](int64_t pen, const TextUnit& u) {
      if (in_range(pen)) run.draw(int32_t(x + pen), y, u.glyph->glyph.pic_id);
    });
  } else {
    advance = walk_text(f, utf8, [&](int64_t pen, const TextUnit& u) {
      if (in_range(pen))
        draw_pic_ex(layer, int32_t(x + pen), y, set, u.glyph->glyph.pic_id, drawn_palette, drawn);
    });
  }
  return saturate_int32(advance);
}

std::vector<TTextLine> wrap_text(const TFont* font, std::string_view utf8, int32_t width) {
  std::vector<TTextLine> lines;
  for_each_line(checked(font, "wrap_text"), utf8, width,
                [&](const TTextLine& line) { lines.push_back(line); });
  return lines;
}

int32_t draw_text_wrapped(TLayer* layer, int32_t x, int32_t y, const TFont* font,
                          const TPalette16* palette, std::string_view utf8, int32_t width,
                          const TDrawParams& params) {
  const TFont& f = checked(font, "draw_text_wrapped");
  int64_t count = 0;
  for_each_line(f, utf8, width, [&](const TTextLine& line) {
    const int64_t line_y = y + count++ * f.line_height;
    if (line_y <= INT32_MAX)
      draw_text(layer, x, int32_t(line_y), &f, palette, utf8.substr(line.begin, line.length), params);
  });
  if (count == 0) draw_text(layer, x, y, &f, palette, {}, params);  // the checks, as for any string
  return detail::saturate_int32(count);
}

}  // namespace zsprite
