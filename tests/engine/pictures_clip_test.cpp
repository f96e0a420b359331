// Clipping, as a property: a picture drawn with any clip rectangle and at any position gives,
// inside the rectangle, the pixels that the same picture drawn whole gives there, and changes
// nothing outside it. Every case is seeded by its number and drawn on every instruction-set
// level, from the stream and through the drawing forms, against the whole picture drawn from
// the stream by the scalar blitter; streams end at an inaccessible page, so reading past the
// last needed code crashes.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

using test::Clip16;
using test::GuardedBytes;
using test::Surface;

// Another valid stream of the same 'C'/'X' picture: runs split at random places, fill and
// literal chosen at random, empty runs sprinkled in.
std::vector<uint8_t> resplit_palette_runs(const IndexedPicture& pic, std::mt19937& rng) {
  std::vector<uint8_t> out;
  const std::vector<int16_t>& px = pic.index;
  size_t i = 0;
  while (i < px.size()) {
    switch (rng() % 12) {
      case 0: out.push_back(0x00); continue;
      case 1: out.push_back(0xC0); continue;
      case 2:
        out.push_back(0x80);
        out.push_back(uint8_t(rng()));
        continue;
      default: break;
    }
    size_t same = 1;
    while (i + same < px.size() && px[i + same] == px[i]) ++same;
    if (px[i] < 0) {
      size_t n = 1 + rng() % std::min<size_t>(same, 127);
      out.push_back(uint8_t(n));
      i += n;
    } else if (rng() % 2 == 0) {
      size_t n = 1 + rng() % std::min<size_t>(same, 63);
      out.push_back(uint8_t(0x80 | n));
      out.push_back(uint8_t(px[i]));
      i += n;
    } else {
      size_t opaque = 0;
      while (i + opaque < px.size() && px[i + opaque] >= 0) ++opaque;
      size_t n = 1 + rng() % std::min<size_t>(opaque, 63);
      out.push_back(uint8_t(0xC0 | n));
      for (size_t k = 0; k < n; ++k) out.push_back(uint8_t(px[i + k]));
      i += n;
    }
  }
  return out;
}

std::vector<uint8_t> resplit_mask_runs(const MaskPicture& pic, std::mt19937& rng) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < pic.inside.size()) {
    bool inside = pic.inside[i] != 0;
    if (rng() % 10 == 0) {
      out.push_back(inside ? 0x80 : 0x00);
      continue;
    }
    size_t same = 1;
    while (i + same < pic.inside.size() && (pic.inside[i + same] != 0) == inside) ++same;
    size_t n = 1 + rng() % std::min<size_t>(same, 127);
    out.push_back(uint8_t((inside ? 0x80 : 0) | n));
    i += n;
  }
  return out;
}

// The writer's 'A' stream with its transparent runs split at random (0x00 for 128), opacities
// 1..7 sometimes written as 9..15, and random bits 4-6 in pixel codes.
std::vector<uint8_t> respell_alpha(const std::vector<uint8_t>& stream, std::mt19937& rng) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < stream.size();) {
    uint8_t b = stream[at];
    if (b & 0x80) {
      unsigned n = b & 0x0F;
      if (n >= 1 && n <= 7 && rng() % 2) n += 8;
      out.push_back(uint8_t(0x80 | (rng() % 8) << 4 | n));
      out.push_back(stream[at + 1]);
      out.push_back(stream[at + 2]);
      at += 3;
      continue;
    }
    unsigned left = b ? b : 128;
    while (left > 0) {
      unsigned n = left == 128 && rng() % 2 ? 128 : 1 + rng() % std::min(left, 127u);
      out.push_back(uint8_t(n == 128 ? 0 : n));
      left -= n;
    }
    ++at;
  }
  return out;
}

struct Encoded {
  uint16_t dx, dy;
  std::vector<uint8_t> stream;
};

Encoded random_picture(char letter, std::mt19937& rng) {
  uint16_t dx = uint16_t(rng() % 10 == 0 ? 0 : 1 + rng() % 40);
  uint16_t dy = uint16_t(rng() % 10 == 0 ? 0 : 1 + rng() % 40);
  switch (letter) {
    case 'Q': return {dx, dy, encode_q(test::random_indexed(rng, dx, dy, true))};
    case 'C':
    case 'X': {
      IndexedPicture p = test::random_indexed(rng, dx, dy, false);
      return {dx, dy, rng() % 2 ? encode_x(p) : resplit_palette_runs(p, rng)};
    }
    case 'S':
    case 'M': {
      MaskPicture p = test::random_mask(rng, dx, dy);
      return {dx, dy, rng() % 2 ? encode_s(p) : resplit_mask_runs(p, rng)};
    }
    default: {
      // A third of the pictures mostly opaque, so that the drawing forms copy long opaque
      // spans between the blended pixels, and a third soft-edged, drawn as edged spans.
      const uint32_t kind = rng() % 3;
      ColourPicture p = kind == 2 ? test::soft_edged_colour(rng, dx, dy)
                                  : test::random_colour(rng, dx, dy, false);
      if (kind == 1)
        for (uint8_t& o : p.opacity)
          if (o && rng() % 12) o = 8;
      return {dx, dy, respell_alpha(encode_a(p), rng)};
    }
  }
}

struct Mode {
  char letter;
  bool mode565;
  test::DrawPath path;
};

// Sets test::blit's path for the lifetime of the object.
class ScopedDrawPath {
 public:
  explicit ScopedDrawPath(test::DrawPath path) : saved_(test::draw_path()) {
    test::draw_path() = path;
  }
  ~ScopedDrawPath() { test::draw_path() = saved_; }

 private:
  test::DrawPath saved_;
};

class ClipProperty : public testing::TestWithParam<Mode> {};

TEST_P(ClipProperty, ClippedEqualsWholeInsideAndChangesNothingOutside) {
  const Mode mode = GetParam();
  const int bytes_per_pixel = mode.letter == 'M' ? 1 : 2;
  for (uint32_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE("case " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Encoded pic = random_picture(mode.letter, rng);
    const TPalette16 palette = test::random_palette(rng);
    GuardedBytes stream(pic.stream);
    const int16_t ox = int16_t(int(rng() % 11) - 5), oy = int16_t(int(rng() % 11) - 5);

    // The destination: random pixels (half of them the key colour, for 'C'), padded rows.
    const int32_t w = 48, h = 40;
    Surface dest(w, h, uint32_t(w * 2 + 2 * (rng() % 3)), 0);
    for (uint16_t& p : dest.pixels)
      p = mode.letter == 'C' && rng() % 2 ? 0x001F
                                          : uint16_t(rng() & (mode.mode565 ? 0xFFFF : 0x7FFF));
    const int32_t cols = w * 2 / bytes_per_pixel;  // columns in the blitter's own addressing
    const int32_t x = int32_t(rng() % (cols + pic.dx + 20)) - pic.dx - 10;
    const int32_t y = int32_t(rng() % (h + pic.dy + 20)) - pic.dy - 10;
    const int32_t px = x + ox, py = y + oy;
    Clip16 clip;
    clip.x = uint16_t(rng() % (cols + 1));
    clip.dx = uint16_t(rng() % (cols - clip.x + 1));
    clip.y = uint16_t(rng() % (h + 1));
    clip.dy = uint16_t(rng() % (h - clip.y + 1));

    // The whole picture drawn on the scalar level, at (2, 2) of a surface holding the same
    // pixels as the destination under it.
    const int32_t rw = (pic.dx + 4) * 2 / bytes_per_pixel + 2, rh = pic.dy + 4;
    Surface whole(rw, rh, uint32_t(rw * 2), 0);
    auto dest_byte = [&](Surface& s, int32_t c, int32_t r, int k) -> uint8_t& {
      return s.bytes()[size_t(r) * s.pitch + size_t(c) * bytes_per_pixel + k];
    };
    for (int32_t j = 0; j < pic.dy; ++j)
      for (int32_t i = 0; i < pic.dx; ++i)
        if (px + i >= 0 && px + i < cols && py + j >= 0 && py + j < h)
          for (int k = 0; k < bytes_per_pixel; ++k)
            dest_byte(whole, 2 + i, 2 + j, k) = dest_byte(dest, px + i, py + j, k);
    {
      ScopedSimdLevel scalar(SimdLevel::scalar);
      ScopedDrawPath from_stream(test::DrawPath::stream);
      test::blit(mode.letter, mode.mode565, stream.data(), whole.bytes(), whole.pitch, &palette,
                 2 - ox, 2 - oy, pic.dx, pic.dy, ox, oy,
                 Clip16{0, 0, uint16_t(pic.dx + 4), uint16_t(rh)});
    }

    Surface expected = dest;
    for (int32_t r = clip.y; r < clip.y + clip.dy; ++r)
      for (int32_t c = clip.x; c < clip.x + clip.dx; ++c)
        if (c >= px && c < px + pic.dx && r >= py && r < py + pic.dy)
          for (int k = 0; k < bytes_per_pixel; ++k)
            dest_byte(expected, c, r, k) = dest_byte(whole, 2 + c - px, 2 + r - py, k);

    ScopedDrawPath path(mode.path);
    for (SimdLevel level : supported_simd_levels()) {
      ScopedSimdLevel forced(level);
      Surface got = dest;
      test::blit(mode.letter, mode.mode565, stream.data(), got.bytes(), got.pitch, &palette, x, y,
                 pic.dx, pic.dy, ox, oy, clip);
      ASSERT_EQ(got.pixels, expected.pixels)
          << simd_level_name(level) << " picture " << pic.dx << "x" << pic.dy << " at " << px << ","
          << py << " clip " << clip.x << "," << clip.y << " " << clip.dx << "x" << clip.dy;
    }
  }
}

std::vector<Mode> all_modes() {
  std::vector<Mode> modes;
  for (test::DrawPath path : {test::DrawPath::stream, test::DrawPath::forms})
    for (auto [letter, mode565] : std::vector<std::pair<char, bool>>{{'A', false},
                                                                     {'A', true},
                                                                     {'C', false},
                                                                     {'M', false},
                                                                     {'Q', false},
                                                                     {'S', false},
                                                                     {'S', true},
                                                                     {'X', false}})
      modes.push_back(Mode{letter, mode565, path});
  return modes;
}

INSTANTIATE_TEST_SUITE_P(Encodings, ClipProperty, testing::ValuesIn(all_modes()),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return std::string(1, info.param.letter) +
                                  (info.param.mode565 ? "565_" : "555_") +
                                  test::draw_path_name(info.param.path);
                         });

}  // namespace
}  // namespace zsprite
