// Loads a font file from the input against a fixed picture set (its encoding and the colour
// mode from the first byte) and, when the font is accepted, draws and measures a string of
// every glyph it maps, of code points it lacks and of ill-formed UTF-8: the advance drawn must
// equal text_width's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_font.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace {

void append_utf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | c >> 18), s += char(0x80 | (c >> 12 & 0x3F));
    s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zsprite::rgb565 = data[0] & 1;
  const char encoding = "ACQX"[data[0] >> 1 & 3];
  auto set = zsprite::load_pics_from_memory(fuzz_font::set_bytes(encoding), "fuzz.gmx");
  std::string why;
  auto font = zsprite::load_font_from_memory(data + 1, size - 1, std::move(set), "fuzz.zfont", &why);
  if (!font) {
    if (why.rfind("fuzz.zfont: ", 0) != 0) std::abort();  // the line names the file
    return 0;
  }
  std::string text = "\xC0\xAF" "AB?A\xF4\x90\x80\x80 \xE4\xB8\x80";
  for (const zsprite::TFontGlyph& g : font->glyphs) append_utf8(text, g.code);
  zsprite::TPalette16 palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint16_t>(i * 0x0103);
  auto layer = zsprite::create_layer(37, 21);
  zsprite::TDrawParams params;
  params.opacity = static_cast<uint8_t>(data[0] >> 3 & 31);
  const int32_t drawn = zsprite::draw_text(layer.get(), 3, 15, font.get(), &palette, text, params);
  if (drawn != zsprite::text_width(font.get(), text)) std::abort();
  zsprite::draw_text_wrapped(layer.get(), 1, 8, font.get(), &palette, text, 20);
  return 0;
}
