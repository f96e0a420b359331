#pragma once
// A small font made in code for the text tests: glyphs of different sizes, offsets and
// advances for a few Latin-1 letters, a two-byte, a three-byte and a four-byte code point, a
// replacement '?', and kerning pairs (one of them with the replacement on the left), in any
// encoding that draws colours.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/text.h"

namespace zsprite::test {

inline const std::vector<char32_t>& fixture_codes() {
  static const std::vector<char32_t> codes = {U'?', U' ', U'A', U'B', U'V', U'i',
                                              U'\u00E9', U'\u20AC', U'\U0001F600'};
  return codes;
}

inline TFontFile fixture_font_file() {
  TFontFile f;
  f.pictures_file = "fixture.gmx";
  f.line_height = 12;
  f.ascent = 9;
  f.replacement = U'?';
  const auto& codes = fixture_codes();
  for (size_t k = 0; k < codes.size(); ++k)
    f.glyphs.push_back({codes[k], static_cast<uint16_t>(k + 1), static_cast<int16_t>(4 + k % 4)});
  f.kerning = {{U'A', U'V', -2}, {U'V', U'A', -1}, {U'?', U'A', 3}, {U'A', U'\u00E9', 1}};
  return f;
}

// Picture k: (3 + k % 4) x (5 + k % 3) pixels standing on the baseline, one column left of the
// pen for odd k; a ring of colours with a transparent corner.
inline std::vector<uint8_t> fixture_set_bytes(char encoding) {
  std::vector<EncodedPicture> pics;
  for (size_t k = 0; k < fixture_codes().size(); ++k) {
    const uint16_t dx = static_cast<uint16_t>(3 + k % 4), dy = static_cast<uint16_t>(5 + k % 3);
    EncodedPicture pic{dx, dy, static_cast<int16_t>(-int(k % 2)), static_cast<int16_t>(-dy), {}};
    if (encoding == 'A') {
      ColourPicture c{dx, dy, {}, {}};
      for (int j = 0; j < dy; ++j)
        for (int i = 0; i < dx; ++i) {
          c.colour.push_back(static_cast<uint16_t>(0x1234 * (k + 1) + i * 0x0841 + j * 0x20));
          c.opacity.push_back(static_cast<uint8_t>(i == 0 && j == 0 ? 0 : (i + j + k) % 9));
        }
      pic.stream = encode_a(c);
    } else {
      IndexedPicture p{dx, dy, {}};
      for (int j = 0; j < dy; ++j)
        for (int i = 0; i < dx; ++i)
          p.index.push_back(i == 0 && j == 0 ? int16_t{-1}
                                             : static_cast<int16_t>(1 + (k * 7 + i + 3 * j) % 250));
      pic.stream = encoding == 'Q' ? encode_q(p) : encode_x(p);
    }
    pics.push_back(std::move(pic));
  }
  return write_pic_set(static_cast<uint8_t>(encoding), pics);
}

inline std::unique_ptr<TFont> fixture_font(char encoding, const TFontFile& file = fixture_font_file()) {
  std::string why;
  auto set = load_pics_from_memory(fixture_set_bytes(encoding), "fixture.gmx", &why);
  if (!set) throw std::runtime_error(why);
  const std::vector<uint8_t> bytes = write_font(file);
  auto font = load_font_from_memory(bytes.data(), bytes.size(), std::move(set), "fixture.zfont", &why);
  if (!font) throw std::runtime_error(why);
  return font;
}

inline TPalette16 fixture_palette() {
  TPalette16 p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i * 0x0101 ^ 0x5A5A);
  return p;
}

}  // namespace zsprite::test
