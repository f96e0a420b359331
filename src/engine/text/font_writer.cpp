// Writing font files (text/font_file.h): the records sorted as the loader wants them, and
// refused here when the loader would refuse them for what the file holds alone.
#include <algorithm>
#include <stdexcept>

#include "base/byte_order.h"
#include "text/font_file.h"
#include "zsprite/text.h"

namespace zsprite {

// Sorts copies of the glyphs and kerning pairs, so the caller's font stays as it was and may list
// its records in any order. The checks come before the first byte is put out and throw
// std::invalid_argument, so a caller gets a whole file or none. The glyphs are sorted and checked
// before the pairs, whose check looks codes up in them by binary search. The output is a header,
// the name's bytes, the glyph records and then the pair records.
std::vector<uint8_t> write_font(const TFontFile& font) {
  using namespace detail;
  auto fail = [](const std::string& problem) { throw std::invalid_argument("write_font: " + problem); };
  if (font.pictures_file.size() > 255 ||
      !font_file::is_plain_file_name(font.pictures_file.data(), font.pictures_file.size()))
    fail("the picture set's name must be a plain file name of 1 to 255 bytes");
  if (font.line_height < 1 || font.line_height > font_file::max_metric)
    fail("line height not in 1..32767");
  if (font.ascent < 0 || font.ascent > font_file::max_metric) fail("ascent not in 0..32767");

  std::vector<TFontFile::Glyph> glyphs = font.glyphs;
  std::sort(glyphs.begin(), glyphs.end(),
            [](const auto& a, const auto& b) { return a.code < b.code; });
  for (size_t n = 0; n < glyphs.size(); ++n) {
    if (!font_file::is_scalar_value(glyphs[n].code)) fail("a code that is no Unicode scalar value");
    // Sorting puts equal codes side by side: 66, 65, 65 becomes 65, 65, 66 and fails at n = 1.
    if (n > 0 && glyphs[n].code == glyphs[n - 1].code) fail("a code with two glyphs");
  }
  auto has_glyph = [&](char32_t code) {
    // The comparison reads only the code, so the probe's zeros don't matter.
    return std::binary_search(glyphs.begin(), glyphs.end(), TFontFile::Glyph{code, 0, 0},
                              [](const auto& a, const auto& b) { return a.code < b.code; });
  };
  if (!has_glyph(font.replacement)) fail("the replacement has no glyph");

  std::vector<TKerningPair> kerning = font.kerning;
  auto before = [](const TKerningPair& a, const TKerningPair& b) {
    // Keeps one left code's pairs together and ordered by right, as the binary search in
    // kerning_after needs.
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  };
  std::sort(kerning.begin(), kerning.end(), before);
  for (size_t n = 0; n < kerning.size(); ++n) {
    const TKerningPair& k = kerning[n];
    // In sorted order a pair that does not come after its neighbour must equal it.
    if (n > 0 && !before(kerning[n - 1], k)) fail("a kerning pair given twice");
    if (!has_glyph(k.left) || !has_glyph(k.right)) fail("a kerning pair without glyphs");
    if (k.amount < -32768 || k.amount > 32767) fail("a kerning amount outside int16");
  }
  // Both counts are stored in 32 bits, and the casts below would silently cut a larger one.
  if (glyphs.size() > UINT32_MAX || kerning.size() > UINT32_MAX) fail("too many records");

  std::vector<uint8_t> out(font_file::magic, font_file::magic + sizeof font_file::magic);
  put_le16(out, font_file::version);
  put_le16(out, static_cast<uint16_t>(font.line_height));
  put_le16(out, static_cast<uint16_t>(font.ascent));
  put_le32(out, font.replacement);
  put_le32(out, static_cast<uint32_t>(glyphs.size()));
  put_le32(out, static_cast<uint32_t>(kerning.size()));
  out.push_back(static_cast<uint8_t>(font.pictures_file.size()));
  out.insert(out.end(), font.pictures_file.begin(), font.pictures_file.end());
  for (const auto& g : glyphs) {
    put_le32(out, g.code);
    put_le16(out, g.pic_id);
    put_le16(out, static_cast<uint16_t>(g.advance));
  }
  for (const auto& k : kerning) {
    put_le32(out, k.left);
    put_le32(out, k.right);
    // A negative amount keeps its two's complement bits: -2 is written as 0xFFFE.
    put_le16(out, static_cast<uint16_t>(static_cast<int16_t>(k.amount)));
  }
  return out;
}

}  // namespace zsprite
