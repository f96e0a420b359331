// Lays out the input as UTF-8 with a fixed font: its first three bytes choose the colour mode,
// the set's encoding, a wrapping width and the draw's parameters. Checks what the layout
// promises: every unit of the decoding is a well-formed sequence or a maximal ill-formed
// subpart (an oracle written from the standard's table, apart from the decoder), draw_text
// advances as far as text_width says, and the wrapped lines lie in order within the string,
// each as narrow as the width unless it is one unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_font.h"
#include "text/utf8.h"
#include "zsprite/draw_params.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace {

// Whether bytes [0, n) begin some well-formed sequence (n = its length: are one).
bool starts_well_formed(const unsigned char* b, size_t n) {
  static const unsigned char ranges[][4][2] = {
      {{0x00, 0x7F}},
      {{0xC2, 0xDF}, {0x80, 0xBF}},
      {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
      {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
      {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
  };
  static const size_t lengths[] = {1, 2, 3, 3, 3, 3, 4, 4, 4};
  for (size_t r = 0; r < 9; ++r) {
    if (n > lengths[r]) continue;
    bool fits = true;
    for (size_t i = 0; i < n && fits; ++i) fits = b[i] >= ranges[r][i][0] && b[i] <= ranges[r][i][1];
    if (fits) return true;
  }
  return false;
}

size_t sequence_length(unsigned char b0) {
  return b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
}

void check_decoding(std::string_view s) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  while (p < end) {
    const zsprite::detail::Utf8Unit u = zsprite::detail::decode_utf8(p, end);
    if (u.bytes < 1 || u.bytes > size_t(end - p)) std::abort();
    const bool whole = u.bytes == sequence_length(p[0]);
    if (u.valid != (whole && starts_well_formed(p, u.bytes))) std::abort();
    if (!u.valid) {
      // maximal: the subpart begins a sequence (or is one byte), and one byte more would not
      if (u.bytes > 1 && !starts_well_formed(p, u.bytes)) std::abort();
      if (u.bytes < size_t(end - p) && starts_well_formed(p, u.bytes + 1) &&
          u.bytes + 1 <= sequence_length(p[0]))
        std::abort();
    }
    p += u.bytes;
  }
}

size_t units_in(std::string_view s) {
  size_t n = 0;
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  for (const auto end = p + s.size(); p < end; ++n) p += zsprite::detail::decode_utf8(p, end).bytes;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  zsprite::rgb565 = data[0] & 1;
  const char encoding = "ACQX"[data[0] >> 1 & 3];
  static std::unique_ptr<zsprite::TFont> fonts[2][4];
  auto& font = fonts[data[0] & 1][data[0] >> 1 & 3];
  if (!font) {
    const std::vector<uint8_t> file = zsprite::write_font(fuzz_font::font_file());
    font = zsprite::load_font_from_memory(
        file.data(), file.size(),
        zsprite::load_pics_from_memory(fuzz_font::set_bytes(encoding), "fuzz.gmx"), "fuzz.zfont");
    if (!font) std::abort();
  }
  const int32_t width = int32_t(data[1]) - 16;
  zsprite::TDrawParams params;
  switch (data[2] % 4) {
    case 1: params.opacity = 13; break;
    case 2: params.modulate_g = 40; break;
    case 3: params.inverse = zsprite::transform_flip(true, true); break;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  check_decoding(text);
  zsprite::TPalette16 palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint16_t>(i * 0x0107);
  auto layer = zsprite::create_layer(45, 30);
  const int32_t drawn = zsprite::draw_text(layer.get(), 2, 12, font.get(), &palette, text, params);
  if (drawn != zsprite::text_width(font.get(), text)) std::abort();

  size_t after = 0;
  for (const zsprite::TTextLine& line : zsprite::wrap_text(font.get(), text, width)) {
    if (line.begin < after || line.begin + line.length > text.size()) std::abort();
    const std::string_view l = text.substr(line.begin, line.length);
    if (zsprite::text_width(font.get(), l) > width && units_in(l) > 1) std::abort();
    after = line.begin + line.length;
  }
  zsprite::draw_text_wrapped(layer.get(), 0, 7, font.get(), &palette, text, width, params);
  return 0;
}
