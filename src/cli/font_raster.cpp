// Rasterising an outline font with FreeType (font_raster.h). Each code point's glyph is
// rendered with hinting at the pixel size, its coverage bitmap becomes the picture ('A': white
// at the coverage in eighths; 'C', 'X': index 1 where the coverage is at least half), and
// FreeType's bitmap_left and bitmap_top become the offsets (ox, oy) = (left, -top), so the
// picture stands on the baseline with its origin at the pen. Advances and kerning are FreeType's,
// rounded to whole pixels.
#include "font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

#include "zsprite/pic_writer.h"
#include "zsprite/text.h"

namespace zsprite::cli {
namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr uint16_t white565 = 0xFFFF;

int32_t pixels_of(FT_Pos value_26_6) { return int32_t((value_26_6 + 32) >> 6); }

struct Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Coverage 0..255 of the rendered glyph's pixel (i, j).
uint8_t coverage(const FT_Bitmap& b, unsigned i, unsigned j) {
  const unsigned char* top = b.pitch >= 0 ? b.buffer : b.buffer + (b.rows - 1) * size_t(-b.pitch);
  const unsigned char* row = top + ptrdiff_t(j) * b.pitch;
  if (b.pixel_mode == FT_PIXEL_MODE_MONO) return (row[i / 8] >> (7 - i % 8) & 1) ? 255 : 0;
  return row[i];
}

EncodedPicture picture_of(const FT_GlyphSlot slot, char encoding) {
  const FT_Bitmap& b = slot->bitmap;
  EncodedPicture pic;
  pic.dx = static_cast<uint16_t>(b.width);
  pic.dy = static_cast<uint16_t>(b.rows);
  pic.ox = static_cast<int16_t>(slot->bitmap_left);
  pic.oy = static_cast<int16_t>(-slot->bitmap_top);
  const size_t pixels = size_t(pic.dx) * pic.dy;
  if (encoding == 'A') {
    ColourPicture c{pic.dx, pic.dy, std::vector<uint16_t>(pixels, white565), {}};
    for (unsigned j = 0; j < b.rows; ++j)
      for (unsigned i = 0; i < b.width; ++i)
        c.opacity.push_back(static_cast<uint8_t>((coverage(b, i, j) * 8 + 127) / 255));
    pic.stream = encode_a(c);
  } else {
    IndexedPicture p{pic.dx, pic.dy, {}};
    for (unsigned j = 0; j < b.rows; ++j)
      for (unsigned i = 0; i < b.width; ++i)
        p.index.push_back(coverage(b, i, j) >= 128 ? int16_t{1} : int16_t{-1});
    pic.stream = encode_x(p);
  }
  return pic;
}

}  // namespace

std::vector<char32_t> rasterised_codes() {
  std::vector<char32_t> codes;
  for (char32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
  codes.push_back(0x20AC);
  codes.push_back(replacement);
  return codes;
}

bool rasterise_font(const std::vector<uint8_t>& font_bytes, int size_px, char encoding,
                    const std::string& set_file_name, RasterisedFont* out, std::string* error) {
  Library ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    *error = "FreeType cannot start";
    return false;
  }
  if (FT_New_Memory_Face(ft.library, font_bytes.data(), FT_Long(font_bytes.size()), 0, &ft.face) != 0) {
    *error = "not a font FreeType reads";
    return false;
  }
  if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(size_px)) != 0) {
    *error = "the font has no size of " + std::to_string(size_px) + " pixels";
    return false;
  }
  const FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;
  TFontFile file;
  file.pictures_file = set_file_name;
  std::vector<EncodedPicture> pics;
  std::vector<FT_UInt> indices;  // FreeType's glyph index of each glyph, for the kerning
  for (char32_t code : rasterised_codes()) {
    FT_UInt index = FT_Get_Char_Index(ft.face, code);
    if (index == 0 && code != replacement) continue;
    if (index == 0) out->replacement_is_notdef = true;  // glyph 0: the font's "missing" box
    if (FT_Load_Glyph(ft.face, index, load) != 0) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    if (slot->bitmap.width > 65535 || slot->bitmap.rows > 65535) continue;
    pics.push_back(picture_of(slot, encoding));
    indices.push_back(index);
    file.glyphs.push_back({code, static_cast<uint16_t>(pics.size()),
                           static_cast<int16_t>(std::clamp(pixels_of(slot->advance.x), -32768, 32767))});
  }
  if (pics.empty()) {
    *error = "the font has none of the code points of Latin-1";
    return false;
  }
  if (FT_HAS_KERNING(ft.face))
    for (size_t l = 0; l < indices.size(); ++l)
      for (size_t r = 0; r < indices.size(); ++r) {
        FT_Vector delta;
        if (FT_Get_Kerning(ft.face, indices[l], indices[r], FT_KERNING_DEFAULT, &delta) != 0) continue;
        const int32_t amount = pixels_of(delta.x);
        if (amount != 0) file.kerning.push_back({file.glyphs[l].code, file.glyphs[r].code, amount});
      }
  const FT_Size_Metrics& m = ft.face->size->metrics;
  file.line_height = std::clamp(pixels_of(m.height), 1, 32767);
  file.ascent = std::clamp(pixels_of(m.ascender), 0, 32767);
  auto has = [&](char32_t code) {
    return std::any_of(file.glyphs.begin(), file.glyphs.end(),
                       [code](const auto& g) { return g.code == code; });
  };
  file.replacement = has(replacement) ? replacement : has(U'?') ? U'?' : file.glyphs.front().code;
  out->pic_set = write_pic_set(static_cast<uint8_t>(encoding), pics);
  out->font_file = write_font(file);
  out->glyphs = file.glyphs.size();
  out->kerning_pairs = file.kerning.size();
  if (encoding != 'A') {
    std::array<uint16_t, 256> colours{};
    colours[1] = white565;
    out->palette = write_palette(colours);
  }
  return true;
}

}  // namespace zsprite::cli
