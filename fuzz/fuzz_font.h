#pragma once
// The picture set and font file the text fuzz targets start from, made with our writers: 12
// glyph pictures of different sizes standing on the baseline, glyphs for ' ', '?', 'A'..'H',
// U+00E9 and U+20AC, the replacement '?', and kerning pairs ('?' among them, so that the
// replacement of ill-formed bytes kerns).
#include <cstdint>
#include <vector>

#include "zsprite/pic_writer.h"
#include "zsprite/text.h"

namespace fuzz_font {

inline constexpr int kPictures = 12;

// Encoding 'A', 'C', 'Q' or 'X'.
inline std::vector<uint8_t> set_bytes(char encoding) {
  std::vector<zsprite::EncodedPicture> pics;
  for (int k = 0; k < kPictures; ++k) {
    const uint16_t dx = static_cast<uint16_t>(2 + k % 5), dy = static_cast<uint16_t>(3 + k % 4);
    zsprite::EncodedPicture pic{dx, dy, static_cast<int16_t>(-(k % 3)), static_cast<int16_t>(-dy), {}};
    if (encoding == 'A') {
      zsprite::ColourPicture c{dx, dy, {}, {}};
      for (int i = 0; i < dx * dy; ++i) {
        c.colour.push_back(static_cast<uint16_t>(0x8421 * (k + 1) + i));
        c.opacity.push_back(static_cast<uint8_t>((i + k) % 9));
      }
      pic.stream = zsprite::encode_a(c);
    } else {
      zsprite::IndexedPicture p{dx, dy, {}};
      for (int i = 0; i < dx * dy; ++i)
        p.index.push_back(i % 4 == 3 ? int16_t{-1} : static_cast<int16_t>(1 + (k * 11 + i) % 255));
      pic.stream = encoding == 'Q' ? zsprite::encode_q(p) : zsprite::encode_x(p);
    }
    pics.push_back(std::move(pic));
  }
  return zsprite::write_pic_set(static_cast<uint8_t>(encoding), pics);
}

inline zsprite::TFontFile font_file() {
  zsprite::TFontFile f;
  f.pictures_file = "fuzz.gmx";
  f.line_height = 9;
  f.ascent = 7;
  f.replacement = U'?';
  const char32_t codes[kPictures] = {U' ', U'?', U'A', U'B', U'C', U'D',
                                     U'E', U'F', U'G', U'H', 0xE9, 0x20AC};
  for (int k = 0; k < kPictures; ++k)
    f.glyphs.push_back({codes[k], static_cast<uint16_t>(k + 1), static_cast<int16_t>(3 + k % 4)});
  f.kerning = {{U'A', U'B', -2}, {U'?', U'A', 2}, {U'B', U'?', -1}, {0xE9, 0x20AC, 5}};
  return f;
}

}  // namespace fuzz_font
