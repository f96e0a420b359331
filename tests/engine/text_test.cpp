// draw_text and text_width against their rule (draw_pic_ex at each pen position, advances and
// kerning), UTF-8 cut into maximal subparts, missing glyphs, empty strings, the argument
// checks, and wrapping.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/font_fixture.h"
#include "engine/simd_levels.h"
#include "text/utf8.h"
#include "zsprite/cpu.h"
#include "zsprite/draw_params.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

// Checks the drawing, measuring and wrapping of text by comparing whole pixel buffers and returned
// advances with a slow reference that looks up and draws one glyph at a time. A single table pairs
// byte strings with the code points expected from them; it feeds the decoder test and the drawing
// test, so the reference itself never decodes anything. Layers to be compared are painted alike
// and share one clip before either is drawn on. R is one past U+10FFFF, so it can't equal a
// validly decoded code point, and reference_draw swaps it for the font's own replacement.
constexpr char32_t R = 0x110000;  // in expected code lists: one replacement

// Copies whole rows by pitch, which is in bytes at two per pixel, so a stray write into padding at
// the end of a row would also show in a comparison.
std::vector<uint16_t> pixels_of(const TLayer& layer) {
  return std::vector<uint16_t>(layer.data, layer.data + size_t(layer.pitch / 2) * layer.dy);
}

void paint(TLayer& layer) {
  // The index is multiplied modulo 2^32 and the top 16 bits kept: pixel 0 gets 0 and pixel 1 gets
  // 0x9E37. The pattern depends on the index alone, so two layers of one size start out identical,
  // and a blend with a wrong or shifted background gives different pixels.
  for (int32_t i = 0; i < layer.pitch / 2 * layer.dy; ++i)
    layer.data[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
}

// The rule of draw_text, spelled out with the public calls, for a string given as its code
// points.
int32_t reference_draw(TLayer* layer, int32_t x, int32_t y, const TFont* font,
                       const TPalette16* palette, std::vector<char32_t> codes,
                       const TDrawParams& params) {
  // Done before the walk so that a bad byte also kerns as the replacement. A code point that
  // merely lacks a glyph is left as it is here, and so kerns under its own code.
  for (char32_t& c : codes)
    if (c == R) c = font_replacement(font);
  int32_t pen = x;
  for (size_t k = 0; k < codes.size(); ++k) {
    TGlyph g{0, 0};
    // A failed lookup falls back to the replacement's picture and advance, but codes[k] stays
    // unchanged for the kerning below.
    if (!font_glyph(font, codes[k], &g)) {
      EXPECT_TRUE(font_glyph(font, font_replacement(font), &g));
    }
    if (layer) draw_pic_ex(layer, pen, y, font_pictures(font), g.pic_id, palette, params);
    pen += g.advance;
    // Kerning belongs to a pair, so nothing is added after the last glyph; the result still
    // includes that glyph's full advance.
    if (k + 1 < codes.size()) pen += font_kerning(font, codes[k], codes[k + 1]);
  }
  return pen - x;
}

// One input and its expected decoding, with one R for each ill-formed subpart. The bytes are a
// std::string rather than a C string so that a case can contain NUL.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<char32_t> codes;
};

// Strings of the fixture's glyphs (and some it lacks), well-formed and ill-formed.
const std::vector<Utf8Case>& utf8_cases() {
  // Literals such as "\x80" "A" are split because a hex escape swallows every hex digit after it,
  // and A is one. The NUL case passes its length of 3, since construction from a plain C string
  // would stop after the first A.
  static const std::vector<Utf8Case> cases = {
      {"empty", "", {}},
      {"ascii with kerning", "AVAB i", {U'A', U'V', U'A', U'B', U' ', U'i'}},
      {"two, three and four bytes", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'A', 0xE9, 0x20AC, 0x1F600}},
      {"missing glyphs keep their code", "A\xE4\xB8\x80" "A\x7F", {U'A', 0x4E00, U'A', 0x7F}},
      // The example of the Unicode standard (table 3-8): a, 3 replacements, b, 1, c, 2, d.
      {"standard's example", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
      {"overlong two bytes", "\xC0\xAF" "A", {R, R, U'A'}},
      {"overlong C1", "\xC1\xBF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"surrogate", "\xED\xA0\x80" "A", {R, R, R, U'A'}},
      {"last before surrogates", "\xED\x9F\xBF", {0xD7FF}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"lead bytes F5..FF", "\xF5\xFF" "A", {R, R, U'A'}},
      {"truncated at the end", "A\xE2\x82", {U'A', R}},
      {"truncated before ASCII", "\xF0\x9F\x98" "A", {R, U'A'}},
      {"lone continuation bytes", "\x80\xBF\x80", {R, R, R}},
      {"replacement kerns after bad bytes", "\xFF" "A?A", {R, U'A', U'?', U'A'}},
      {"NUL is a code point", std::string("A\0A", 3), {U'A', 0, U'A'}},
  };
  return cases;
}

// Steps through the bytes one unit at a time. A truncated E2 82 must come back as a single invalid
// unit of two bytes, while C0 AF must give two of one byte each, because C0 can't begin any
// well-formed sequence.
TEST(Utf8, DecodesMaximalSubparts) {
  for (const Utf8Case& c : utf8_cases()) {
    std::vector<char32_t> got;
    auto p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const auto end = p + c.bytes.size();
    while (p < end) {
      const detail::Utf8Unit u = detail::decode_utf8(p, end);
      // A unit of zero bytes would keep p in place and loop forever, so this has to abort the test
      // rather than just record a failure.
      ASSERT_GE(u.bytes, 1u);
      // Only the valid flag decides here; whatever code an invalid unit carries is not compared.
      got.push_back(u.valid ? u.code : R);
      p += u.bytes;
    }
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

struct ParamsCase {
  const char* name;
  TDrawParams params;
};

std::vector<ParamsCase> params_cases() {
  // Seven default-constructed entries, so each case below differs from the defaults only in the
  // fields it sets.
  std::vector<ParamsCase> cases(7);
  cases[0].name = "defaults";
  cases[1].name = "opacity 20", cases[1].params.opacity = 20;
  cases[2].name = "modulated", cases[2].params.modulate_r = 200, cases[2].params.modulate_g = 90,
  cases[2].params.modulate_b = 30;
  // Copies the colours of case 2, which must therefore be filled in first; the opacity is set
  // afterwards because this assignment overwrites all the parameters.
  cases[3].name = "modulated at opacity 9", cases[3].params = cases[2].params;
  cases[3].params.opacity = 9;
  cases[4].name = "flipped", cases[4].params.inverse = transform_flip(true, false);
  cases[5].name = "scaled 2x", cases[5].params.inverse = transform_scale(2, 2);
  cases[6].name = "rotated, source cut", cases[6].params.inverse = transform_rotate(30);
  cases[6].params.source = {1, 1, 2, 3};
  return cases;
}

// Every string, every encoding that takes colours, both colour modes and several parameters:
// the same pixels and the same advance as the rule's draw_pic_ex calls, and text_width agrees.
TEST(DrawText, EqualsDrawPicExAtEachPenPosition) {
  const TPalette16 palette = test::fixture_palette();
  for (bool mode565 : {false, true}) {
    ScopedColourMode mode(mode565);
    for (char encoding : {'A', 'C', 'Q', 'X'}) {
      auto font = test::fixture_font(encoding);
      for (const ParamsCase& p : params_cases())
        for (const Utf8Case& c : utf8_cases()) {
          SCOPED_TRACE(std::string(c.name) + ", " + p.name + ", encoding " + encoding +
                       (mode565 ? ", 5-6-5" : ", 5-5-5"));
          auto expected = create_layer(61, 23), got = create_layer(61, 23);
          paint(*expected), paint(*got);
          // Smaller than the 61 by 23 layer, so a pixel drawn outside the window differs from the
          // painted background that the reference leaves there.
          TClip clip{2, 1, 50, 20};
          expected->clip = got->clip = &clip;
          // The reference adds the font's plain advances whatever the parameters, so pen steps
          // must stay the same even where the pictures are scaled 2x or rotated. That is why
          // text_width, which takes no parameters, can be held to the same number.
          const int32_t advance =
              reference_draw(expected.get(), 5, 14, font.get(), &palette, c.codes, p.params);
          EXPECT_EQ(draw_text(got.get(), 5, 14, font.get(), &palette, c.bytes, p.params), advance);
          EXPECT_EQ(text_width(font.get(), c.bytes), advance);
          EXPECT_EQ(pixels_of(*got), pixels_of(*expected));
        }
    }
  }
}

// draw_text settles once what its glyphs share (the set's forms, the palette's resolved
// colours); at every level, with the colours resolved before the first glyph, not resolved, and
// with forms off, it draws what the rule's draw_pic_ex calls draw, clipped or not.
class DrawTextAtEveryLevel : public test::EveryLevel {};

TEST_P(DrawTextAtEveryLevel, SamePixelsWithAndWithoutForms) {
  ScopedSimdLevel level(GetParam());
  const TPalette16 palette = test::fixture_palette();
  const std::string text = "AVA?\xC3\xA9\xFF iB \xE2\x82\xAC\xF0\x9F\x98\x80V";
  // The decoding of the text above written out by hand, with the lone FF as R.
  const std::vector<char32_t> codes = {U'A', U'V', U'A', U'?', 0xE9, R,      U' ',
                                       U'i', U'B', U' ', 0x20AC, 0x1F600, U'V'};
  for (char encoding : {'A', 'C', 'Q', 'X'})
    for (int forms = 0; forms < 3; ++forms) {
      const char* const form_names[] = {"forms off", "forms made at the first glyph", "colours resolved first"};
      SCOPED_TRACE(std::string("encoding ") + encoding + ", " + form_names[forms]);
      // Made anew for each setting, so that its picture set brings nothing along from the previous
      // one.
      auto font = test::fixture_font(encoding);
      set_drawing_forms(forms != 0);
      if (forms == 2) prepare_drawing_forms(*font_pictures(font.get()), &palette);
      // Every pen position across the clip window's left and right edges.
      for (int32_t x = -20; x <= 52; ++x) {
        auto expected = create_layer(55, 19), got = create_layer(55, 19);
        paint(*expected), paint(*got);
        TClip clip{1, 2, 50, 15};
        expected->clip = got->clip = &clip;
        // The switch is global, so it is turned off around the reference draw and then put back
        // for draw_text. With forms on for both, a fault in the forms could appear on both sides
        // and cancel out.
        set_drawing_forms(false);
        reference_draw(expected.get(), x, 12, font.get(), &palette, codes, {});
        set_drawing_forms(forms != 0);
        draw_text(got.get(), x, 12, font.get(), &palette, text);
        EXPECT_EQ(pixels_of(*got), pixels_of(*expected)) << "x " << x;
      }
      // The setting outlives this test, so it is turned back on for whatever runs next. The checks
      // above are EXPECTs, so a mismatch does not skip this line.
      set_drawing_forms(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DrawTextAtEveryLevel, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

TEST(DrawText, MissingGlyphsAndBadBytesDrawTheReplacement) {
  const TPalette16 palette = test::fixture_palette();
  auto font = test::fixture_font('X');
  TGlyph question{0, 0};
  ASSERT_TRUE(font_glyph(font.get(), U'?', &question));
  EXPECT_EQ(font_replacement(font.get()), U'?');
  // Each string is exactly one unit: the glyph itself, a code point the font lacks, a lone bad
  // byte, and two sequences cut short. ED 9F and F4 8F BF are proper beginnings, so each counts as
  // one subpart and advances the pen once.
  for (const char* s : {"?", "\xE4\xB8\x80", "\xFF", "\xED\x9F", "\xF4\x8F\xBF"}) {
    SCOPED_TRACE(s);
    auto replaced = create_layer(20, 20), drawn = create_layer(20, 20);
    paint(*replaced), paint(*drawn);
    // Kept for the last check: if neither call drew anything, the two layers would still be equal.
    const auto before = pixels_of(*drawn);
    draw_pic(replaced.get(), 4, 15, font_pictures(font.get()), question.pic_id, &palette);
    // One replacement for a missing code point or a maximal subpart, never nothing.
    EXPECT_EQ(draw_text(drawn.get(), 4, 15, font.get(), &palette, s), question.advance);
    EXPECT_EQ(pixels_of(*drawn), pixels_of(*replaced));
    EXPECT_NE(pixels_of(*drawn), before);
  }
}

TEST(DrawText, EmptyStringDrawsNothing) {
  const TPalette16 palette = test::fixture_palette();
  auto font = test::fixture_font('X');
  auto layer = create_layer(16, 16);
  paint(*layer);
  const auto before = pixels_of(*layer);
  EXPECT_EQ(draw_text(layer.get(), 3, 10, font.get(), &palette, ""), 0);
  // A default string_view has a null data pointer, unlike "", so this covers length 0 without a
  // readable address.
  EXPECT_EQ(draw_text(layer.get(), 3, 10, font.get(), &palette, std::string_view()), 0);
  EXPECT_EQ(text_width(font.get(), ""), 0);
  EXPECT_EQ(pixels_of(*layer), before);
  // Empty text gives no lines at all, whereas a trailing newline, as in the wrapping cases below,
  // does give an empty last line.
  EXPECT_TRUE(wrap_text(font.get(), "", 100).empty());
  EXPECT_EQ(draw_text_wrapped(layer.get(), 3, 10, font.get(), &palette, "", 100), 0);
}

TEST(DrawText, Kerning) {
  auto font = test::fixture_font('X');
  TGlyph a{0, 0}, v{0, 0};
  ASSERT_TRUE(font_glyph(font.get(), U'A', &a));
  ASSERT_TRUE(font_glyph(font.get(), U'V', &v));
  // Kerning is looked up by ordered pair: A then V differs from V then A.
  EXPECT_EQ(font_kerning(font.get(), U'A', U'V'), -2);
  EXPECT_EQ(font_kerning(font.get(), U'V', U'A'), -1);
  EXPECT_EQ(font_kerning(font.get(), U'A', U'A'), 0);
  EXPECT_EQ(font_kerning(font.get(), 0x4E00, U'A'), 0);  // not in the font
  EXPECT_EQ(text_width(font.get(), "AV"), a.advance + v.advance - 2);
  // Both pairs count: -2 for A V and -1 for V A, together -3.
  EXPECT_EQ(text_width(font.get(), "AVA"), 2 * a.advance + v.advance - 3);
  // Filled with sevens to show that a failed lookup leaves the caller's glyph alone.
  TGlyph none{7, 7};
  EXPECT_FALSE(font_glyph(font.get(), 0x4E00, &none));
  EXPECT_EQ(none.pic_id, 7);  // unchanged
  // LinesFitAndDrawAtLineHeights relies on this value: it spaces its expected lines by a literal
  // 12.
  EXPECT_EQ(font_line_height(font.get()), 12);
  EXPECT_EQ(font_ascent(font.get()), 9);
}

TEST(DrawText, ChecksItsArgumentsFirst) {
  const TPalette16 palette = test::fixture_palette();
  auto font = test::fixture_font('X');
  auto layer = create_layer(16, 16);
  TClip outside{10, 10, 10, 10};
  auto clipped = create_layer(16, 16);
  clipped->clip = &outside;
  TDrawParams opaque33;
  // One past the largest opacity accepted.
  opaque33.opacity = 33;
  struct Case {
    // Wrapped in a function so that the call happens inside the try below. The lambdas capture by
    // reference, so the fonts, layers and palette must outlive the table.
    std::function<void()> call;
    const char* message;
  };
  // Cases with an empty string show that the arguments are checked even when there is nothing to
  // draw. draw_text_wrapped reports a missing layer under draw_text's name, while wrap_text uses
  // its own.
  const std::vector<Case> cases = {
      {[&] { draw_text(layer.get(), 0, 0, nullptr, &palette, "A"); }, "draw_text: font=nil"},
      {[&] { draw_text(nullptr, 0, 0, font.get(), &palette, ""); }, "draw_text: dest_layer=nil"},
      {[&] { draw_text(layer.get(), 0, 0, font.get(), nullptr, "A"); }, "draw_text: palette=nil"},
      {[&] { draw_text(clipped.get(), 0, 0, font.get(), &palette, "A"); }, "draw_text: crazy cliper!"},
      {[&] { draw_text(layer.get(), 0, 0, font.get(), &palette, "A", opaque33); },
       "draw_text: opacity > 32"},
      {[&] { draw_text_wrapped(nullptr, 0, 0, font.get(), &palette, "", 10); },
       "draw_text: dest_layer=nil"},
      {[&] { text_width(nullptr, "A"); }, "text_width: font=nil"},
      {[&] { font_replacement(nullptr); }, "font_replacement: font=nil"},
      {[&] { wrap_text(nullptr, "A", 5); }, "wrap_text: font=nil"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure and lets the remaining cases run; an exception of another type is not
      // caught here and fails the test.
      ADD_FAILURE() << "no exception; expected " << c.message;
    } catch (const EPicException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Pen positions beyond the int32 range draw nothing and overflow nothing; the advance is the
// whole string's.
TEST(DrawText, FarPositions) {
  const TPalette16 palette = test::fixture_palette();
  auto font = test::fixture_font('X');
  auto layer = create_layer(16, 16);
  paint(*layer);
  const auto before = pixels_of(*layer);
  const std::string s(1000, 'A');
  const int32_t width = text_width(font.get(), s);
  // The pen starts 10 short of INT32_MAX and passes it early in the 1000 letters, where a 32-bit
  // pen would overflow. The second call starts at the other extreme, with y at its maximum too.
  EXPECT_EQ(draw_text(layer.get(), INT32_MAX - 10, 10, font.get(), &palette, s), width);
  EXPECT_EQ(draw_text(layer.get(), INT32_MIN, INT32_MAX, font.get(), &palette, s), width);
  EXPECT_EQ(pixels_of(*layer), before);
}

// A monospaced font: every glyph 10 wide, no kerning, so widths are counts of code points.
std::unique_ptr<TFont> monospaced_font() {
  TFontFile f = test::fixture_font_file();
  // f is a local copy, so other tests keep the fixture's kerning and advances. The replacement's
  // glyph is widened like the rest, so a bad byte also counts as 10.
  f.kerning.clear();
  for (auto& g : f.glyphs) g.advance = 10;
  return test::fixture_font('X', f);
}

// Turns the byte ranges from wrap_text into strings of their own, so the results can be compared
// directly with expected text.
std::vector<std::string> wrapped(const TFont* font, std::string_view s, int32_t width) {
  std::vector<std::string> lines;
  for (const TTextLine& l : wrap_text(font, s, width))
    lines.emplace_back(s.substr(l.begin, l.length));
  return lines;
}

TEST(WrapText, CutsAtSpacesThenBetweenCodePoints) {
  auto font = monospaced_font();
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    int32_t width;
    Lines lines;
  };
  // At 10 a unit, "AB BA" measures 50: it fits a width of exactly 50 and is cut at the space at
  // 49. "ABABAB" at 25 has no space to cut at, so it takes two units (20) a line, as a third would
  // make 30. At width 0 a line still takes one unit, without which wrapping could not advance.
  const std::vector<Case> cases = {
      {"AB BA", 50, {"AB BA"}},
      {"AB BA", 49, {"AB", "BA"}},
      {"AB BA", 20, {"AB", "BA"}},
      {"AB  BA", 30, {"AB", "BA"}},              // spaces at the cut dropped
      {"AB BA AB", 60, {"AB BA", "AB"}},         // the last space that fits
      {"ABABAB", 25, {"AB", "AB", "AB"}},        // a word wider than the line
      {"AB", 0, {"A", "B"}},                     // at least one code point a line
      {"A\nB", 100, {"A", "B"}},
      {"A\n\nB\n", 100, {"A", "", "B", ""}},
      {"AB \nBA", 20, {"AB", "BA"}},             // a cut at the space, then the newline
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // cut between units
      {"\xE2\x82\xFF\xFF", 20, {"\xE2\x82\xFF", "\xFF"}},  // a subpart is one unit
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(font.get(), c.text, c.width), c.lines) << c.text;
}

// Counts decoder units, valid or not, which is the measure wrapping uses: a multi-byte character
// or an ill-formed subpart counts as one.
size_t unit_count(std::string_view s) {
  size_t n = 0;
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  for (const auto end = p + s.size(); p < end; ++n) p += detail::decode_utf8(p, end).bytes;
  return n;
}

// Working byte by byte is enough, because in UTF-8 the byte of a space never occurs inside a
// multi-byte sequence.
std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Every line fits unless it is one code point, no text is lost but spaces at the cuts, and
// draw_text_wrapped draws the lines a line height apart.
TEST(WrapText, LinesFitAndDrawAtLineHeights) {
  const TPalette16 palette = test::fixture_palette();
  auto font = test::fixture_font('X');
  const std::string text = "AVA Bi ?A \xC3\xA9\xE2\x82\xAC AAAAAAAAAAAAA V";
  // Widths 0, 7 and so on up to 77, from one unit a line to several words a line.
  for (int32_t width = 0; width < 80; width += 7) {
    const auto lines = wrap_text(font.get(), text, width);
    // With no lines, the loop below would check nothing.
    ASSERT_FALSE(lines.empty());
    // The text has over 20 units besides spaces, so at width 0 the last lines start below the 200
    // rows; they are cut off in both layers alike.
    auto expected = create_layer(90, 200), got = create_layer(90, 200);
    paint(*expected), paint(*got);
    std::string joined;
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string_view line = std::string_view(text).substr(lines[k].begin, lines[k].length);
      const int32_t w = text_width(font.get(), line);
      // A line may exceed the width only when it is a single unit that can't be divided further.
      if (w > width) {
        EXPECT_EQ(unit_count(line), 1u) << "a line too wide: " << line;
      }
      joined += line;
      draw_text(expected.get(), 2, 10 + int32_t(k) * 12, font.get(), &palette, line);
    }
    // Which spaces are dropped depends on where the cuts fall, so spaces are removed from both
    // sides; any other byte lost, repeated or reordered still shows.
    EXPECT_EQ(without_spaces(joined), without_spaces(text)) << "width " << width;
    EXPECT_EQ(draw_text_wrapped(got.get(), 2, 10, font.get(), &palette, text, width),
              int32_t(lines.size()));
    EXPECT_EQ(pixels_of(*got), pixels_of(*expected)) << "width " << width;
  }
}

}  // namespace
}  // namespace zsprite
