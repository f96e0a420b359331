// Transformed draws against a reference written from their rule: destination pixel (X, Y)
// takes picture pixel (i, j), i = floor((xx u + xy v) / 131072) - ox, j = floor((yx u + yy v)
// / 131072) - oy with u = 2(X - x) + 1, v = 2(Y - y) + 1, and gets there what draw_pic does at
// (i, j), then the opacity mix. What draw_pic does at a picture pixel is read off a probe: the
// picture drawn by draw_pic, untransformed, onto a layer filled with the destination's value
// (colours modulated beforehand by the test's own arithmetic). Destinations hold a few values
// only, so that a handful of probes serve a whole case. Every case is seeded by its number and
// drawn on every instruction-set level and in both colour modes; streams end at an
// inaccessible page.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <sstream>

#include "picture_fixtures.h"
#include "zsprite/cpu.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"

namespace zsprite {
namespace {

using test::GuardedBytes;

// A layer over pixels the test owns.
struct LayerView {
  TLayer layer;
  TClip clip{};
  LayerView(std::vector<uint16_t>& pixels, int32_t dx, int32_t dy, int32_t pitch_pixels,
            const TClip* c) {
    layer.dx = dx;
    layer.dy = dy;
    layer.pitch = pitch_pixels * 2;
    layer.data = pixels.data();
    if (c) {
      clip = *c;
      layer.clip = &clip;
    }
  }
  ~LayerView() { layer.data = nullptr; }
};

// One picture in a set of its own, its stream before a guard page.
struct OnePictureSet {
  GuardedBytes bytes;
  TPicSet set;
  OnePictureSet(char letter, const std::vector<uint8_t>& stream, uint16_t dx, uint16_t dy,
                int16_t ox, int16_t oy)
      : bytes(stream) {
    set.pic_type = uint8_t(letter);
    set.pic_count = 1;
    set.pics.push_back(TPic{dx, dy, ox, oy, uint32_t(stream.size()), bytes.data()});
  }
};

// The rule's channel arithmetic, spelt out per mode.
struct Channels {
  unsigned r, g, b, spare;
};
Channels split(uint16_t c, bool mode565) {
  if (mode565) return {unsigned(c >> 11) & 31, unsigned(c >> 5) & 63, unsigned(c) & 31, 0};
  return {unsigned(c >> 10) & 31, unsigned(c >> 5) & 31, unsigned(c) & 31, unsigned(c) & 0x8000};
}
uint16_t join(Channels c, bool mode565) {
  return uint16_t(c.spare | (c.r << (mode565 ? 11 : 10)) | (c.g << 5) | c.b);
}
uint16_t modulate(uint16_t colour, const TDrawParams& p, bool mode565) {
  Channels c = split(colour, mode565);
  c.r = (c.r * (p.modulate_r + 1)) >> 8;
  c.g = (c.g * (p.modulate_g + 1)) >> 8;
  c.b = (c.b * (p.modulate_b + 1)) >> 8;
  return join(c, mode565);
}
uint16_t mix(uint16_t r, uint16_t d, unsigned a, bool mode565) {
  Channels cr = split(r, mode565), cd = split(d, mode565);
  cr.r = (cr.r * a + cd.r * (32 - a)) / 32;
  cr.g = (cr.g * a + cd.g * (32 - a)) / 32;
  cr.b = (cr.b * a + cd.b * (32 - a)) / 32;
  return join(cr, mode565);
}

// The 'A' stream with every colour word modulated.
std::vector<uint8_t> modulate_alpha_stream(std::vector<uint8_t> s, const TDrawParams& p,
                                           bool mode565) {
  for (size_t at = 0; at < s.size();) {
    if (!(s[at] & 0x80)) {
      ++at;
      continue;
    }
    const uint16_t c = uint16_t(modulate(uint16_t(s[at + 1] | s[at + 2] << 8), p, mode565));
    s[at + 1] = uint8_t(c);
    s[at + 2] = uint8_t(c >> 8);
    at += 3;
  }
  return s;
}

// A random case, all of it drawn from the generator seeded with its number.
struct Case {
  char letter = 'X';
  bool mode565 = false;
  uint16_t dx = 1, dy = 1;
  int16_t ox = 0, oy = 0;
  std::vector<uint8_t> stream;
  TPalette16 palette{};
  int32_t layer_dx = 1, layer_dy = 1, pitch_pixels = 1;
  std::vector<uint16_t> backgrounds;  // the values the destination holds
  std::vector<uint8_t> which;         // per entry of the layer's memory, one of backgrounds
  bool has_clip = false;
  TClip clip{};
  int32_t x = 0, y = 0;
  TDrawParams params;

  std::vector<uint16_t> initial() const {
    std::vector<uint16_t> px(which.size());
    for (size_t k = 0; k < px.size(); ++k) px[k] = backgrounds[which[k]];
    return px;
  }
};

int32_t pick(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}
double pick_real(std::mt19937& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

TTransform random_matrix(std::mt19937& rng) {
  auto entry = [&](int32_t range) { return pick(rng, -range, range); };
  switch (rng() % 10) {
    case 0: return TTransform{};
    case 1: return transform_flip(rng() % 2, rng() % 2);
    case 2: return transform_rotate(90.0 * pick(rng, -4, 4)) * transform_flip(rng() % 2, false);
    case 3: return transform_scale(pick(rng, 1, 4) * (rng() % 4 ? 1 : -1), pick(rng, 1, 4));
    case 4: return transform_scale(pick_real(rng, 0.2, 3.5), pick_real(rng, 0.2, 3.5));
    case 5: return transform_rotate(pick_real(rng, -360, 360), pick_real(rng, 0.3, 3));
    case 6: return TTransform{entry(140000), entry(140000), entry(140000), entry(140000)};
    case 7: {  // extreme entries, for overflow
      const int32_t values[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, 1, -1, 2, 65536, -65536};
      auto extreme = [&] { return rng() % 3 ? values[rng() % 8] : int32_t(rng()); };
      return TTransform{extreme(), extreme(), extreme(), extreme()};
    }
    case 8: {  // not invertible: one row a multiple of the other, or a zero column
      const int32_t a = entry(100000), b = entry(100000), k = pick(rng, -2, 2);
      if (rng() % 2) return TTransform{a, b, a * k, b * k};
      return TTransform{a, 0, b, 0};
    }
    default: return TTransform{entry(300), entry(300), entry(300), entry(300)};  // magnifying
  }
}

Case make_case(uint32_t number, bool large = false) {
  std::mt19937 rng(number);
  Case c;
  c.letter = "ACMQSX"[rng() % 6];
  c.mode565 = rng() % 2;
  c.dx = uint16_t(large ? 2048 : rng() % 8 == 0 ? 1 : pick(rng, 1, 40));
  c.dy = uint16_t(large ? 600 : rng() % 8 == 0 ? 1 : pick(rng, 1, 40));
  // The hot spot mostly within or near the picture, so that the picture lands near it.
  c.ox = int16_t(rng() % 8 ? pick(rng, -c.dx, 0) : pick(rng, -60, 60));
  c.oy = int16_t(rng() % 8 ? pick(rng, -c.dy, 0) : pick(rng, -60, 60));
  switch (c.letter) {
    case 'A':
      c.stream = encode_a(test::random_colour(rng, c.dx, c.dy, false));
      if (!c.mode565) convert_pic_a(c.stream.data(), uint32_t(c.stream.size()));
      break;
    case 'M':
    case 'S': c.stream = encode_s(test::random_mask(rng, c.dx, c.dy)); break;
    case 'Q': c.stream = encode_q(test::random_indexed(rng, c.dx, c.dy, true)); break;
    default: c.stream = encode_x(test::random_indexed(rng, c.dx, c.dy, false)); break;
  }
  c.palette = test::random_palette(rng);
  c.layer_dx = large ? 600 : rng() % 8 ? pick(rng, 8, 64) : pick(rng, 1, 8);
  c.layer_dy = large ? 200 : rng() % 8 ? pick(rng, 8, 64) : pick(rng, 1, 8);
  c.pitch_pixels = c.layer_dx + (rng() % 2 ? 0 : pick(rng, 1, 3));
  const int32_t kinds = pick(rng, 1, 5);
  for (int32_t k = 0; k < kinds; ++k)
    c.backgrounds.push_back(k == 0 && rng() % 2 ? key_colour : uint16_t(rng()));
  c.which.resize(size_t(c.pitch_pixels) * size_t(c.layer_dy));
  for (uint8_t& w : c.which) w = uint8_t(rng() % uint32_t(kinds));
  c.has_clip = rng() % 3 != 0;
  if (c.has_clip) {
    const bool any = rng() % 4 == 0;  // else at least half the layer
    c.clip.x = pick(rng, 0, any ? c.layer_dx : c.layer_dx / 4);
    c.clip.y = pick(rng, 0, any ? c.layer_dy : c.layer_dy / 4);
    c.clip.dx = pick(rng, any ? 0 : c.layer_dx / 2, c.layer_dx - c.clip.x);
    c.clip.dy = pick(rng, any ? 0 : c.layer_dy / 2, c.layer_dy - c.clip.y);
  }
  if (rng() % 20 == 0) {  // far away, for overflow in the position terms
    c.x = rng() % 2 ? INT32_MIN + pick(rng, 0, 100) : INT32_MAX - pick(rng, 0, 100);
    c.y = rng() % 2 ? pick(rng, -50, 100) : INT32_MIN + pick(rng, 0, 100);
  } else if (rng() % 6 == 0) {
    c.x = pick(rng, -60, c.layer_dx + 60);
    c.y = pick(rng, -60, c.layer_dy + 60);
  } else {  // the hot spot on the layer
    c.x = pick(rng, 0, c.layer_dx);
    c.y = pick(rng, 0, c.layer_dy);
  }
  c.params.inverse = random_matrix(rng);
  if (large) {  // centred on the layer, all of it reached
    c.ox = -1024, c.oy = -300, c.x = 300, c.y = 100;
    c.has_clip = false;
    c.params.inverse = transform_rotate(pick_real(rng, -10, 10), 0.3);
    c.params.source = TClip{0, 0, 0, 0};
  }
  if (rng() % 3 == 0)
    c.params.source = TClip{pick(rng, -5, c.dx), pick(rng, -5, c.dy), pick(rng, -3, c.dx + 5),
                            pick(rng, -3, c.dy + 5)};
  if (find_encoding(uint8_t(c.letter))->takes_colour) {
    if (rng() % 2) c.params.opacity = uint8_t(pick(rng, 0, 32));
    if (rng() % 2) {
      auto channel = [&] { return uint8_t(rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : rng()); };
      c.params.modulate_r = channel();
      c.params.modulate_g = channel();
      c.params.modulate_b = channel();
    }
  }
  return c;
}

// What draw_pic does at every picture pixel on a layer filled with `fill`: the picture drawn
// untransformed with its pixel (i, j) at (i, j). 'M' probes start at 0 and show 0xFF bytes.
std::vector<uint16_t> probe(const Case& c, uint16_t fill) {
  std::vector<uint8_t> stream = c.stream;
  TPalette16 palette = c.palette;
  if (c.letter == 'A') stream = modulate_alpha_stream(stream, c.params, c.mode565);
  for (uint16_t& colour : palette) colour = modulate(colour, c.params, c.mode565);
  TPicSet set;
  set.pic_type = uint8_t(c.letter);
  set.pic_count = 1;
  set.pics.push_back(TPic{c.dx, c.dy, c.ox, c.oy, uint32_t(stream.size()), stream.data()});
  std::vector<uint16_t> pixels(size_t(c.dx) * c.dy, c.letter == 'M' ? 0 : fill);
  LayerView view(pixels, c.dx, c.dy, c.dx, nullptr);
  ScopedColourMode mode(c.mode565);
  const bool offsets = c.letter != 'M';
  draw_pic(&view.layer, offsets ? -c.ox : 0, offsets ? -c.oy : 0, &set, 1, &palette);
  return pixels;
}

// Exactly, in 128 bits; the same as the 64-bit sums wherever they do not overflow.
int64_t picture_index(int32_t e1, int32_t e2, int64_t u, int64_t v, int32_t offset) {
  const __int128 s = __int128{e1} * u + __int128{e2} * v;
  __int128 q = s / 131072;
  if (s % 131072 != 0 && s < 0) --q;
  return int64_t(q) - offset;
}

std::vector<uint16_t> reference(const Case& c) {
  std::vector<uint16_t> out = c.initial();
  const TTransform& m = c.params.inverse;
  if (c.params.opacity == 0 || int64_t{m.xx} * m.yy == int64_t{m.xy} * m.yx) return out;
  std::vector<std::vector<uint16_t>> probes;
  for (uint16_t b : c.backgrounds) probes.push_back(probe(c, b));
  const TClip clip = c.has_clip ? c.clip : TClip{0, 0, c.layer_dx, c.layer_dy};
  const int32_t ox = c.letter == 'M' ? 0 : c.ox, oy = c.letter == 'M' ? 0 : c.oy;
  const TClip& s = c.params.source;
  const bool whole = s.dx == 0 || s.dy == 0;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(out.data());
  for (int32_t Y = clip.y; Y < clip.y + clip.dy; ++Y) {
    for (int32_t X = clip.x; X < clip.x + clip.dx; ++X) {
      const int64_t u = 2 * (int64_t{X} - c.x) + 1, v = 2 * (int64_t{Y} - c.y) + 1;
      const int64_t i = picture_index(m.xx, m.xy, u, v, ox);
      const int64_t j = picture_index(m.yx, m.yy, u, v, oy);
      if (i < 0 || i >= c.dx || j < 0 || j >= c.dy) continue;
      if (!whole && (i < s.x || i >= int64_t{s.x} + s.dx || j < s.y || j >= int64_t{s.y} + s.dy))
        continue;
      const size_t at = size_t(j) * c.dx + size_t(i);
      if (c.letter == 'M') {
        if (reinterpret_cast<const uint8_t*>(probes[0].data())[size_t(j) * 2 * c.dx + i] == 0xFF)
          bytes[size_t(Y) * 2 * c.pitch_pixels + size_t(X)] = 0xFF;
        continue;
      }
      const size_t k = size_t(Y) * c.pitch_pixels + size_t(X);
      const uint16_t d = out[k], r = probes[c.which[k]][at];
      out[k] = c.params.opacity < 32 ? mix(r, d, c.params.opacity, c.mode565) : r;
    }
  }
  return out;
}

std::vector<uint16_t> draw_ex(const Case& c) {
  OnePictureSet set(c.letter, c.stream, c.dx, c.dy, c.ox, c.oy);
  std::vector<uint16_t> pixels = c.initial();
  LayerView view(pixels, c.layer_dx, c.layer_dy, c.pitch_pixels, c.has_clip ? &c.clip : nullptr);
  ScopedColourMode mode(c.mode565);
  draw_pic_ex(&view.layer, c.x, c.y, &set.set, 1, &c.palette, c.params);
  return pixels;
}

std::string describe(uint32_t number, const Case& c) {
  const TTransform& m = c.params.inverse;
  std::ostringstream o;
  o << "case " << number << ": '" << c.letter << "' " << (c.mode565 ? "5-6-5" : "5-5-5") << " "
    << c.dx << "x" << c.dy << " offsets " << c.ox << "," << c.oy << " at " << c.x << "," << c.y
    << " matrix " << m.xx << " " << m.xy << " " << m.yx << " " << m.yy << " opacity "
    << int(c.params.opacity) << " modulation " << int(c.params.modulate_r) << ","
    << int(c.params.modulate_g) << "," << int(c.params.modulate_b);
  return o.str();
}

// Returns whether the case changes any pixel.
bool expect_rule_holds(uint32_t number, const Case& c) {
  std::vector<uint16_t> expected;
  {
    ScopedSimdLevel scalar(SimdLevel::scalar);
    expected = reference(c);
  }
  for (SimdLevel level : supported_simd_levels()) {
    ScopedSimdLevel forced(level);
    const std::vector<uint16_t> got = draw_ex(c);
    size_t k = 0;
    while (k < got.size() && got[k] == expected[k]) ++k;
    if (k == got.size()) continue;
    ADD_FAILURE() << describe(number, c) << " on " << simd_level_name(level)
                  << ": first difference at column " << k % size_t(c.pitch_pixels) << " row "
                  << k / size_t(c.pitch_pixels) << ": " << got[k] << " instead of " << expected[k];
    return false;
  }
  return expected != c.initial();
}

TEST(DrawPicEx, FollowsTheRuleOnRandomCases) {
  int drawn = 0;
  for (uint32_t number = 0; number < 4000; ++number) {
    drawn += expect_rule_holds(number, make_case(number));
    if (HasFailure()) return;
  }
  // The cases must mostly draw something, or they would test only the early returns.
  EXPECT_GT(drawn, 600) << drawn;
}

TEST(DrawPicEx, DrawsPicturesLargerThanOneDecodeInBands) {
  for (uint32_t number = 0; number < 3; ++number)
    expect_rule_holds(number, make_case(number, true));
}

}  // namespace
}  // namespace zsprite
