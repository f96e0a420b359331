// Transformed draws against a reference written from their rule: destination pixel (X, Y)
// takes picture pixel (i, j), i = floor((xx u + xy v) / 131072) - ox, j = floor((yx u + yy v)
// / 131072) - oy with u = 2(X - x) + 1, v = 2(Y - y) + 1, and gets there what draw_pic does at
// (i, j), then the opacity mix. What draw_pic does at a picture pixel is read off a probe: the
// picture drawn by draw_pic, untransformed, onto a layer filled with the destination's value
// (colours modulated beforehand by the test's own arithmetic). Destinations hold a few values
// only, so that a handful of probes serve a whole case. Every case is seeded by its number and
// drawn on every instruction-set level and in both colour modes; streams end at an
// inaccessible page. Cases are drawn twice: decoding the stream per call (drawing forms off),
// and through the set's drawing forms, resolved beforehand for the palette the draw asks for.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>

#include "engine/draw/form_cache.h"
#include "engine/forms/form_layout.h"
#include "engine/transform/picture_grid.h"
#include "engine/transform/transformed_draw.h"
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
    case 3: {  // whole factors and their inverses (half size has a walk of its own)
      const double factors[] = {1, 2, 3, 4, 0.5, 0.5, 0.25};
      const double sx = factors[rng() % 7], sy = factors[rng() % 7];
      return transform_scale(sx * (rng() % 4 ? 1 : -1), sy);
    }
    case 4: {  // fractional, either way round (a mirrored shrink walks its column map backwards)
      const double sx = pick_real(rng, 0.2, 3.5), sy = pick_real(rng, 0.2, 3.5);
      return transform_scale(rng() % 3 ? sx : -sx, rng() % 3 ? sy : -sy);
    }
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
  // A third of the pictures have their corners cut off (transparent beyond a diagonal at each
  // corner, of its own size), as round sprites do: rotated draws then bound each row by the
  // diagonals of the pixels that draw too. Drawn from a generator of their own, so that the
  // other choices of each case stay as they were.
  std::mt19937 shape(number * 2654435761u + 7);
  const bool corners_cut = shape() % 3 == 0;
  int32_t legs[4] = {0, 0, 0, 0};
  for (int32_t& leg : legs) leg = pick(shape, 0, std::min(c.dx, c.dy) / 2 + 1);
  // Calls clear(k) for each pixel k (row after row) that a corner cuts off.
  auto each_cut_pixel = [&](auto clear) {
    if (!corners_cut) return;
    for (int32_t j = 0; j < c.dy; ++j)
      for (int32_t i = 0; i < c.dx; ++i) {
        const int32_t ri = c.dx - 1 - i, rj = c.dy - 1 - j;
        if (i + j < legs[0] || ri + j < legs[1] || i + rj < legs[2] || ri + rj < legs[3])
          clear(size_t(j) * c.dx + size_t(i));
      }
  };
  auto cut_indexed = [&](IndexedPicture p) {
    each_cut_pixel([&](size_t k) { p.index[k] = -1; });
    return p;
  };
  switch (c.letter) {
    case 'A': {
      // Half of them soft-edged, which the drawing forms hold as edged spans.
      ColourPicture p = rng() % 2 ? test::soft_edged_colour(rng, c.dx, c.dy)
                                  : test::random_colour(rng, c.dx, c.dy, false);
      each_cut_pixel([&](size_t k) { p.opacity[k] = 0; });
      c.stream = encode_a(p);
      if (!c.mode565) convert_pic_a(c.stream.data(), uint32_t(c.stream.size()));
      break;
    }
    case 'M':
    case 'S': c.stream = encode_s(test::random_mask(rng, c.dx, c.dy)); break;
    case 'Q': c.stream = encode_q(cut_indexed(test::random_indexed(rng, c.dx, c.dy, true))); break;
    default: c.stream = encode_x(cut_indexed(test::random_indexed(rng, c.dx, c.dy, false))); break;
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
  using wide = detail::wide_int;
  const wide s = wide{e1} * u + wide{e2} * v;
  wide q = s / 131072;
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

enum class Path { decode, forms };
constexpr Path paths[] = {Path::decode, Path::forms};
const char* path_name(Path p) { return p == Path::forms ? "drawing forms" : "decoding"; }

struct ScopedDrawingForms {
  bool saved = drawing_forms();
  explicit ScopedDrawingForms(bool on) { set_drawing_forms(on); }
  ~ScopedDrawingForms() { set_drawing_forms(saved); }
};

std::vector<uint16_t> draw_ex(const Case& c, Path path = Path::decode) {
  OnePictureSet set(c.letter, c.stream, c.dx, c.dy, c.ox, c.oy);
  std::vector<uint16_t> pixels = c.initial();
  LayerView view(pixels, c.layer_dx, c.layer_dy, c.pitch_pixels, c.has_clip ? &c.clip : nullptr);
  ScopedColourMode mode(c.mode565);
  ScopedDrawingForms forms(path == Path::forms);
  if (path == Path::forms) {
    TPalette16 drawn = c.palette;
    for (uint16_t& colour : drawn) colour = modulate(colour, c.params, c.mode565);
    prepare_drawing_forms(set.set, &drawn);
  }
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
    for (Path path : paths) {
      ScopedSimdLevel forced(level);
      const std::vector<uint16_t> got = draw_ex(c, path);
      size_t k = 0;
      while (k < got.size() && got[k] == expected[k]) ++k;
      if (k == got.size()) continue;
      ADD_FAILURE() << describe(number, c) << " on " << simd_level_name(level) << ", "
                    << path_name(path) << ": first difference at column "
                    << k % size_t(c.pitch_pixels) << " row " << k / size_t(c.pitch_pixels) << ": "
                    << got[k] << " instead of " << expected[k];
      return false;
    }
  }
  return expected != c.initial();
}

TEST(DrawPicEx, FollowsTheRuleOnRandomCases) {
  int drawn = 0;
  const uint64_t through_forms = detail::form_counters().transformed;
  for (uint32_t number = 0; number < 4000; ++number) {
    drawn += expect_rule_holds(number, make_case(number));
    if (HasFailure()) return;
  }
  // The cases must mostly draw something, or they would test only the early returns; and
  // the drawing forms must serve many of them.
  EXPECT_GT(drawn, 600) << drawn;
  EXPECT_GT(detail::form_counters().transformed - through_forms, 400u);
}

// Half size across has a walk of its own for plain colour draws (no map: two picture columns a
// destination column), and half size both ways draws the set's halved forms, of either parity
// of columns and rows: the random cases above reach them only now and then.
TEST(DrawPicEx, HalfSizeFollowsTheRule) {
  int tried = 0;
  for (uint32_t number = 0; tried < 300; ++number) {
    Case c = make_case(number);
    if (!find_encoding(uint8_t(c.letter))->takes_colour || c.letter == 'A') continue;
    const double heights[] = {1, 0.5, 2, -1, -0.5};
    c.params.opacity = 32;
    c.params.modulate_r = c.params.modulate_g = c.params.modulate_b = 255;
    if (number % 4 == 0) c.params.modulate_g = 100;  // a modulated palette has its own colours
    ++tried;
    for (const double height : {heights[number % 5], 0.5}) {
      c.params.inverse = transform_scale(0.5, height);
      expect_rule_holds(number, c);
      if (HasFailure()) return;
    }
  }
}

// Soft-edged 'A' pictures, whose rows the drawing forms hold as edged spans (a long opaque
// stretch with its translucent ends), under the matrices the span painter draws (flips and
// axis-aligned scaling) with opacity and modulation: the random cases above reach them rarely.
TEST(DrawPicEx, SoftEdgedAlphaFollowsTheRuleUnderFlipsAndScaling) {
  const TTransform matrices[] = {TTransform{},
                                 transform_flip(true, false),
                                 transform_flip(false, true),
                                 transform_flip(true, true),
                                 transform_scale(2, 1),
                                 transform_scale(0.6, 1.5),
                                 transform_scale(-1.3, 1)};
  for (uint32_t number = 0; number < 280; ++number) {
    Case c = make_case(number);
    std::mt19937 rng(number);
    c.letter = 'A';
    c.dx = uint16_t(pick(rng, 16, 60));
    c.dy = uint16_t(pick(rng, 1, 12));
    c.ox = int16_t(-c.dx / 2), c.oy = int16_t(-c.dy / 2);
    c.stream = encode_a(test::soft_edged_colour(rng, c.dx, c.dy));
    if (!c.mode565) convert_pic_a(c.stream.data(), uint32_t(c.stream.size()));
    c.x = c.layer_dx / 2, c.y = c.layer_dy / 2;
    c.params = TDrawParams{};
    c.params.inverse = matrices[number % 7];
    if (number / 7 % 2) c.params.opacity = uint8_t(pick(rng, 1, 31));
    if (number / 14 % 2) c.params.modulate_r = 170, c.params.modulate_g = 60;
    expect_rule_holds(number, c);
    if (HasFailure()) return;
  }
}

TEST(DrawPicEx, DrawsPicturesLargerThanOneDecodeInBands) {
  for (uint32_t number = 0; number < 3; ++number)
    expect_rule_holds(number, make_case(number, true));
}

// A picture wider than a picture grid may be has none, so that its rotated draws decode the
// rectangle they reach from the set's spans: opaque and blended spans for 'A', indices for 'X'.
TEST(DrawPicEx, RotatesPicturesWiderThanAGridFromTheirSpans) {
  static_assert(detail::max_grid_side < 65535, "a picture's width can pass a grid's");
  struct Effects {
    char letter;
    uint8_t opacity, modulate_g;
  };
  const Effects cases[] = {{'A', 32, 255}, {'A', 20, 90}, {'X', 32, 255}, {'X', 12, 255}};
  for (uint32_t number = 0; number < std::size(cases); ++number) {
    std::mt19937 rng(number);
    Case c;
    c.letter = cases[number].letter;
    c.mode565 = number % 2;
    c.dx = uint16_t(detail::max_grid_side + 1);
    c.dy = 24;
    if (c.letter == 'A') {
      // Stretches of 64 columns of opaque and transparent pixels only, between stretches of
      // any opacity, so that the forms hold both kinds of span.
      const ColourPicture opaque = test::random_colour(rng, c.dx, c.dy, true);
      ColourPicture p = test::random_colour(rng, c.dx, c.dy, false);
      for (size_t k = 0; k < p.opacity.size(); ++k) {
        if (k % c.dx / 64 % 2 != 0) continue;
        p.colour[k] = opaque.colour[k];
        p.opacity[k] = opaque.opacity[k];
      }
      c.stream = encode_a(p);
      if (!c.mode565) convert_pic_a(c.stream.data(), uint32_t(c.stream.size()));
    } else {
      c.stream = encode_x(test::random_indexed(rng, c.dx, c.dy, false));
    }
    c.palette = test::random_palette(rng);
    c.layer_dx = c.pitch_pixels = 96;
    c.layer_dy = 64;
    c.backgrounds = {uint16_t(rng()), uint16_t(rng())};
    c.which.resize(size_t(c.pitch_pixels) * size_t(c.layer_dy));
    for (uint8_t& w : c.which) w = uint8_t(rng() % 2);
    c.ox = -16384, c.oy = -12, c.x = 48, c.y = 32;  // the picture's middle columns on the layer
    c.params.inverse = transform_rotate(25, 0.5);
    c.params.opacity = cases[number].opacity;
    c.params.modulate_g = cases[number].modulate_g;
    EXPECT_TRUE(expect_rule_holds(number, c)) << "case " << number << " draws nothing";
  }
}

TEST(DrawPicEx, IdentityWithoutEffectsIsDrawPic) {
  for (uint32_t number = 0; number < 600; ++number) {
    Case c = make_case(number);
    c.params = TDrawParams{};
    if (number % 3 == 1) c.params.source = TClip{0, 0, c.dx, c.dy};
    if (number % 3 == 2) c.params.source = TClip{-4, -1, c.dx + 9, c.dy + 3};
    OnePictureSet set(c.letter, c.stream, c.dx, c.dy, c.ox, c.oy);
    std::vector<uint16_t> expected = c.initial();
    {
      LayerView view(expected, c.layer_dx, c.layer_dy, c.pitch_pixels,
                     c.has_clip ? &c.clip : nullptr);
      ScopedColourMode mode(c.mode565);
      draw_pic(&view.layer, c.x, c.y, &set.set, 1, &c.palette);
    }
    ASSERT_EQ(draw_ex(c), expected) << describe(number, c);
  }
}

// A rotated draw makes the set's picture grids once, counted with its drawing forms: a byte a
// pixel for 'X', four for 'A', and no copy of a 'Q' stream.
TEST(DrawPicEx, RotatedDrawsKeepPictureGridsCountedWithTheForms) {
  struct Expected {
    char letter;
    size_t bytes_per_pixel;
  };
  std::mt19937 rng(7);
  for (const Expected& e : {Expected{'X', 1}, Expected{'A', 4}, Expected{'Q', 0}}) {
    const uint16_t dx = 30, dy = 20;
    const std::vector<uint8_t> stream =
        e.letter == 'A'   ? encode_a(test::random_colour(rng, dx, dy, false))
        : e.letter == 'Q' ? encode_q(test::random_indexed(rng, dx, dy, true))
                          : encode_x(test::random_indexed(rng, dx, dy, false));
    OnePictureSet set(e.letter, stream, dx, dy, 0, 0);
    TPalette16 palette{};
    prepare_drawing_forms(set.set, &palette);
    const size_t before = drawing_forms_bytes(set.set);
    std::vector<uint16_t> pixels(64 * 64, 0);
    LayerView view(pixels, 64, 64, 64, nullptr);
    TDrawParams params;
    params.inverse = transform_rotate(30);
    draw_pic_ex(&view.layer, 32, 32, &set.set, 1, &palette, params);
    const size_t grown = drawing_forms_bytes(set.set) - before;
    EXPECT_GE(grown, e.bytes_per_pixel * dx * dy) << e.letter;
    EXPECT_LT(grown, e.bytes_per_pixel * dx * dy + 256) << e.letter;
    draw_pic_ex(&view.layer, 20, 40, &set.set, 1, &palette, params);
    EXPECT_EQ(drawing_forms_bytes(set.set) - before, grown) << e.letter << ": made once";
  }
}

// A draw mirrored across copies each span from the slot's colours reversed, and a draw at half
// size from the slot's colours of the set's halved form, each made at the first such draw with
// the slot and counted with the forms; when the slot takes another palette they are made again
// from its colours. Cycling through more palettes than there are slots, every such draw must
// equal the one drawn from the stream.
TEST(DrawPicEx, MirroredAndHalvedDrawsFollowTheSlotsPalette) {
  for (const TTransform& matrix : {transform_flip(true, false), transform_scale(0.5, 0.5)}) {
    SCOPED_TRACE(matrix.xx);
    std::mt19937 rng(11);
    const uint16_t dx = 37, dy = 9;
    OnePictureSet set('X', encode_x(test::random_indexed(rng, dx, dy, false)), dx, dy, 0, 0);
    TDrawParams params;
    params.inverse = matrix;
    auto draw = [&](const TPalette16& palette, bool forms) {
      ScopedDrawingForms scoped(forms);
      std::vector<uint16_t> pixels(64 * 16, 0);
      LayerView view(pixels, 64, 16, 64, nullptr);
      draw_pic_ex(&view.layer, 40, 3, &set.set, 1, &palette, params);
      return pixels;
    };
    size_t made_bytes = 0;
    for (int round = 0; round < 2 * detail::slot_count + 1; ++round) {
      TPalette16 palette;
      for (uint16_t& colour : palette) colour = uint16_t(rng() & 0x7FFF);
      ScopedDrawingForms on(true);
      prepare_drawing_forms(set.set, &palette);
      const size_t before = drawing_forms_bytes(set.set);
      EXPECT_EQ(draw(palette, true), draw(palette, false)) << "palette " << round;
      if (round == 0) made_bytes = drawing_forms_bytes(set.set) - before;
      EXPECT_EQ(draw(palette, true), draw(palette, false)) << "palette " << round << ", again";
    }
    // Every drawn pixel's colour (half of them for the halved form), two bytes each.
    EXPECT_GE(made_bytes, size_t{2} * dx * dy / (matrix.xx == 131072 ? 4 : 2))
        << "the colours made are counted";
  }
}

// A 3 x 2 'X' picture, indices 1 2 3 over 4 _ 5 (_ transparent), its hot spot at its top-left
// corner placed at (10, 10) of a 24 x 24 layer of zeros; colour k is 0x100 + k.
TEST(DrawPicEx, PlacesPixelsAsTheMatrixSays) {
  struct Placed {
    int32_t x, y, index;
  };
  struct Named {
    const char* name;
    TTransform inverse;
    TClip source;
    std::vector<Placed> pixels;
  };
  const TClip whole{0, 0, 0, 0};
  const std::vector<Named> cases = {
      {"identity",
       TTransform{},
       whole,
       {{10, 10, 1}, {11, 10, 2}, {12, 10, 3}, {10, 11, 4}, {12, 11, 5}}},
      {"flipped across: mirrored about the hot spot's column",
       transform_flip(true, false),
       whole,
       {{9, 10, 1}, {8, 10, 2}, {7, 10, 3}, {9, 11, 4}, {7, 11, 5}}},
      {"flipped down: mirrored about the hot spot's row",
       transform_flip(false, true),
       whole,
       {{10, 9, 1}, {11, 9, 2}, {12, 9, 3}, {10, 8, 4}, {12, 8, 5}}},
      {"both flips",
       transform_flip(true, true),
       whole,
       {{9, 9, 1}, {8, 9, 2}, {7, 9, 3}, {9, 8, 4}, {7, 8, 5}}},
      {"turned 90 degrees counter-clockwise: the top row points up",
       transform_rotate(90),
       whole,
       {{10, 9, 1}, {10, 8, 2}, {10, 7, 3}, {11, 9, 4}, {11, 7, 5}}},
      {"twice as wide",
       transform_scale(2, 1),
       whole,
       {{10, 10, 1},
        {11, 10, 1},
        {12, 10, 2},
        {13, 10, 2},
        {14, 10, 3},
        {15, 10, 3},
        {10, 11, 4},
        {11, 11, 4},
        {14, 11, 5},
        {15, 11, 5}}},
      {"half as wide: every other column, taken at pixel centres",
       transform_scale(0.5, 1),
       whole,
       {{10, 10, 2}, {10, 11, 0}, {11, 10, 0}}},
      {"a source rectangle cuts the picture, not its place",
       TTransform{},
       TClip{1, 0, 2, 2},
       {{11, 10, 2}, {12, 10, 3}, {12, 11, 5}}},
      {"a source rectangle beyond the picture draws what lies in both",
       TTransform{},
       TClip{2, -5, 10, 6},
       {{12, 10, 3}}},
      {"a source rectangle of negative width draws nothing", TTransform{}, TClip{0, 0, -1, 2}, {}},
      {"a matrix without inverse draws nothing", TTransform{65536, 65536, 65536, 65536}, whole, {}},
  };
  IndexedPicture pic{3, 2, {1, 2, 3, 4, -1, 5}};
  const std::vector<uint8_t> stream = encode_x(pic);
  TPalette16 palette;
  for (int k = 0; k < 256; ++k) palette[size_t(k)] = uint16_t(0x100 + k);
  for (const Named& n : cases) {
    OnePictureSet set('X', stream, 3, 2, 0, 0);
    std::vector<uint16_t> pixels(24 * 24, 0), expected(24 * 24, 0);
    for (const Placed& p : n.pixels)
      if (p.index) expected[size_t(p.y) * 24 + size_t(p.x)] = uint16_t(0x100 + p.index);
    LayerView view(pixels, 24, 24, 24, nullptr);
    TDrawParams params;
    params.inverse = n.inverse;
    params.source = n.source;
    draw_pic_ex(&view.layer, 10, 10, &set.set, 1, &palette, params);
    EXPECT_EQ(pixels, expected) << n.name;
  }
}

// One pixel of colour `colour` drawn with effects onto one pixel holding `under`.
TEST(DrawPicEx, MixesAndModulatesChannelByChannel) {
  struct Effect {
    const char* name;
    char letter;
    bool mode565;
    uint16_t colour, under;
    uint8_t opacity, r, g, b;
    uint16_t result;
  };
  const Effect cases[] = {
      {"half opacity halves each channel over black", 'X', false, 0x7FFF, 0, 16, 255, 255, 255,
       0x3DEF},
      {"a quarter of black over white keeps floor(31 * 24 / 32)", 'X', false, 0x0000, 0x7FFF, 8,
       255, 255, 255, 0x5EF7},
      {"opacity 32 stores the colour", 'Q', true, 0x1234, 0xFFFF, 32, 255, 255, 255, 0x1234},
      {"modulating red by 127 halves it", 'X', false, 0x7FFF, 0, 32, 127, 255, 255, 0x3FFF},
      {"modulating green by 127 in 5-6-5 takes 63 to 31", 'Q', true, 0xFFFF, 0, 32, 255, 127, 255,
       0xFBFF},
      {"modulating by 0 makes black", 'X', true, 0xFFFF, 0x1111, 32, 0, 0, 0, 0x0000},
      {"bit 15 of a 5-5-5 colour is no channel and passes", 'X', false, 0x801F, 0, 16, 255, 255,
       255, 0x800F},
      {"'C' mixes onto the key colour", 'C', false, 0x7C00, key_colour, 16, 255, 255, 255, 0x3C0F},
      {"'C' leaves any other colour", 'C', false, 0x7C00, 0x001E, 16, 255, 255, 255, 0x001E},
      {"'C' modulated onto the key colour", 'C', true, 0xF800, key_colour, 32, 127, 255, 255,
       0x7800},
      {"opacity 0 draws nothing", 'X', false, 0x7FFF, 0x0123, 0, 255, 255, 255, 0x0123},
  };
  for (const Effect& e : cases) {
    ScopedColourMode mode(e.mode565);
    TPalette16 palette{};
    palette[1] = e.colour;
    IndexedPicture pic{1, 1, {1}};
    OnePictureSet set(e.letter, e.letter == 'Q' ? encode_q(pic) : encode_x(pic), 1, 1, 0, 0);
    std::vector<uint16_t> pixels{e.under};
    LayerView view(pixels, 1, 1, 1, nullptr);
    TDrawParams params;
    params.opacity = e.opacity;
    params.modulate_r = e.r;
    params.modulate_g = e.g;
    params.modulate_b = e.b;
    draw_pic_ex(&view.layer, 0, 0, &set.set, 1, &palette, params);
    EXPECT_EQ(pixels[0], e.result) << e.name;
  }
}

TEST(DrawPicEx, ChecksComeInDrawPicsOrderUnderItsOwnName) {
  IndexedPicture pic{2, 2, {1, 2, 3, 4}};
  OnePictureSet x_set('X', encode_x(pic), 2, 2, 0, 0);
  OnePictureSet s_set('S', encode_s(MaskPicture{2, 2, {1, 0, 1, 1}}), 2, 2, 0, 0);
  OnePictureSet m_set('M', encode_s(MaskPicture{2, 2, {1, 0, 1, 1}}), 2, 2, 0, 0);
  TPicSet empty;
  empty.pic_type = 'X';
  TPicSet unknown = x_set.set;
  unknown.pic_type = 'Z';
  std::vector<uint16_t> pixels(16, 0);
  LayerView view(pixels, 4, 4, 4, nullptr);
  TLayer no_pixels;
  TClip outside{2, 2, 3, 1};
  LayerView crazy(pixels, 4, 4, 4, &outside);
  TPalette16 palette{};
  TDrawParams plain, faint, tinted, too_opaque;
  faint.opacity = 16;
  tinted.modulate_g = 0;
  too_opaque.opacity = 33;
  struct Check {
    TLayer* layer;
    const TPicSet* set;
    uint16_t id;
    const TPalette16* palette;
    const TDrawParams* params;
    const char* message;  // nullptr: draws nothing and raises nothing
  };
  const Check checks[] = {
      {nullptr, nullptr, 1, &palette, &too_opaque, nullptr},
      {nullptr, &x_set.set, 1, &palette, &plain, "draw_pic_ex: dest_layer=nil"},
      {&no_pixels, &x_set.set, 1, &palette, &plain, "draw_pic_ex: dx or dy <1"},
      {&view.layer, &x_set.set, 2, &palette, &plain, "draw_pic_ex: pic_id > pic_count"},
      {&crazy.layer, &x_set.set, 1, &palette, &plain, "draw_pic_ex: crazy cliper!"},
      {&view.layer, &empty, 0, &palette, &too_opaque, nullptr},
      {&view.layer, &x_set.set, 0, &palette, &plain, "draw_pic_ex: pic_id=0"},
      {&view.layer, &unknown, 1, &palette, &plain, "draw_pic_ex: unknow pic type!"},
      {&view.layer, &x_set.set, 1, nullptr, &plain, "draw_pic_ex: palette=nil"},
      {&view.layer, &x_set.set, 1, &palette, &too_opaque, "draw_pic_ex: opacity > 32"},
      {&view.layer, &s_set.set, 1, nullptr, &faint,
       "draw_pic_ex: opacity or modulation on a set without colours"},
      {&view.layer, &m_set.set, 1, nullptr, &tinted,
       "draw_pic_ex: opacity or modulation on a set without colours"},
  };
  for (const Check& c : checks) {
    try {
      draw_pic_ex(c.layer, 1, 1, c.set, c.id, c.palette, *c.params);
      EXPECT_EQ(c.message, nullptr) << "nothing raised";
    } catch (const EPicException& e) {
      EXPECT_STREQ(e.what(), c.message ? c.message : "(nothing)");
    }
    EXPECT_EQ(pixels, std::vector<uint16_t>(16, 0)) << (c.message ? c.message : "(nothing)");
  }
}

// Rows settled in 64 bits against the same in 128, at the edges of what settle_in_64_bits
// takes (entries near 2^24, hot spots, offsets and rows near 2^28, diagonals cutting the
// rectangle or not): the same rows, the same columns on each, the same walk in 64 bits; and
// just beyond those edges it does not take them.
TEST(TransformHelpers, RowsSettledIn64BitsMatchTheWideOnes) {
  std::mt19937_64 rng(64);
  auto near = [&](int bits) {
    const int64_t edge = (int64_t{1} << bits) - 1;
    const int64_t v = rng() % 2 ? edge - int64_t(rng() % 1000) : int64_t(rng() % (edge + 1));
    return rng() % 2 ? v : -v;
  };
  int settled = 0;
  for (int round = 0; round < 2000; ++round) {
    detail::TransformedDraw d{nullptr,
                              0,
                              near(28),
                              near(28),
                              near(28),
                              near(28),
                              near(24),
                              near(24),
                              near(24),
                              near(24),
                              detail::DestRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    if (d.xx * d.yy == d.xy * d.yx) continue;
    const int32_t i0 = int32_t(rng() % 30000), j0 = int32_t(rng() % 30000);
    const detail::PictureRect r{i0, j0, int32_t(1 + rng() % 2000), int32_t(1 + rng() % 2000)};
    const detail::PictureDiagonals diagonals{i0 + j0 + int32_t(rng() % 50), i0 + j0 + r.w + r.h,
                                             i0 - j0 - r.h + int32_t(rng() % 50), i0 - j0 + r.w};
    const detail::PictureDiagonals* cut = rng() % 2 ? &diagonals : nullptr;
    // Rows where the rectangle lands, near its top or anywhere in it.
    detail::DestRect box;
    if (!detail::destination_rect(d, r, box) || box.y1 >= (int64_t{1} << 28) ||
        box.y0 <= -(int64_t{1} << 28))
      continue;
    const uint64_t span = rng() % 2 ? 4 : uint64_t(box.y1 - box.y0 + 1);
    const int64_t first_row = box.y0 + int64_t(rng() % span);
    const int64_t last_row = std::min(first_row + int64_t(rng() % 64), box.y1);
    ASSERT_TRUE(detail::settle_in_64_bits(d, r, first_row, last_row, cut)) << round;
    const detail::RowColumns wide(d, r, first_row, last_row, cut);
    const detail::RowColumnsOf<int64_t> narrow(d, r, first_row, last_row, cut);
    ASSERT_EQ(wide.empty(), narrow.empty()) << round;
    if (wide.empty()) continue;
    ++settled;
    ASSERT_EQ(wide.first_row(), narrow.first_row()) << round;
    ASSERT_EQ(wide.last_row(), narrow.last_row()) << round;
    detail::RowBounds a{}, b{};
    ASSERT_EQ(wide.in_64_bits(a), narrow.in_64_bits(b)) << round;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << round;
    detail::RowColumns w = wide;
    detail::RowColumnsOf<int64_t> n = narrow;
    for (int64_t y = wide.first_row(); y <= wide.last_row(); ++y, w.next(), n.next()) {
      int64_t wa = INT32_MIN, wb = INT32_MAX, na = wa, nb = wb;
      ASSERT_EQ(w.columns(wa, wb), n.columns(na, nb)) << round << " row " << y;
      ASSERT_EQ(wa, na) << round << " row " << y;
      ASSERT_EQ(wb, nb) << round << " row " << y;
    }
  }
  EXPECT_GT(settled, 1000) << "rounds whose rows hold columns";
  const detail::TransformedDraw d{
      nullptr, 0, 0, 0, 0, 0, 65536, 0, 0, 65536, detail::DestRect{0, 0, 99, 99}};
  const detail::PictureRect r{0, 0, 10, 10};
  EXPECT_TRUE(detail::settle_in_64_bits(d, r, 0, 99, nullptr));
  auto refused = [&](detail::TransformedDraw e, detail::PictureRect s, int64_t first,
                     const detail::PictureDiagonals* g) {
    return !detail::settle_in_64_bits(e, s, first, 99, g);
  };
  detail::TransformedDraw big_entry = d, far_spot = d;
  big_entry.yx = int64_t{1} << 24;
  far_spot.x = -(int64_t{1} << 28);
  const detail::PictureDiagonals far_diagonals{0, 1 << 17, 0, 0};
  EXPECT_TRUE(refused(big_entry, r, 0, nullptr));
  EXPECT_TRUE(refused(far_spot, r, 0, nullptr));
  EXPECT_TRUE(refused(d, r, -(int64_t{1} << 28), nullptr));
  EXPECT_TRUE(refused(d, detail::PictureRect{0, (1 << 17) - 5, 10, 10}, 0, nullptr));
  EXPECT_TRUE(refused(d, r, 0, &far_diagonals));
}

TEST(TransformHelpers, BuildTheInverseMatrices) {
  auto same = [](const TTransform& a, const TTransform& b) {
    return a.xx == b.xx && a.xy == b.xy && a.yx == b.yx && a.yy == b.yy;
  };
  struct Built {
    const char* name;
    TTransform got, expected;
  };
  const Built cases[] = {
      {"no flip", transform_flip(false, false), TTransform{}},
      {"flips", transform_flip(true, true), TTransform{-65536, 0, 0, -65536}},
      {"twice as wide, half as high", transform_scale(2, 0.5), TTransform{32768, 0, 0, 131072}},
      {"a third: 65536 / 3 rounded", transform_scale(3, -3), TTransform{21845, 0, 0, -21845}},
      {"a factor of 0 has no inverse", transform_scale(0, 1), TTransform{0, 0, 0, 65536}},
      {"a quarter turn is exact", transform_rotate(90), TTransform{0, -65536, 65536, 0}},
      {"so is a turn back", transform_rotate(-450), TTransform{0, 65536, -65536, 0}},
      {"30 degrees: cos 56755.84, sin 32768", transform_rotate(30),
       TTransform{56756, -32768, 32768, 56756}},
      {"turned and doubled", transform_rotate(180, 2), TTransform{-32768, 0, 0, -32768}},
      {"a flip undoes itself", transform_flip(true, false) * transform_flip(true, false),
       TTransform{}},
      {"scales compose", transform_scale(2, 2) * transform_scale(0.5, 4),
       TTransform{65536, 0, 0, 8192}},
      {"two quarter turns make a half", transform_rotate(90) * transform_rotate(90),
       transform_rotate(180)},
      {"a after b: the picture turned by a, then mirrored by b",
       transform_rotate(90) * transform_flip(true, false), TTransform{0, -65536, -65536, 0}},
      {"products saturate",
       TTransform{INT32_MAX, INT32_MAX, 0, 0} * TTransform{INT32_MAX, 0, INT32_MAX, 0},
       TTransform{INT32_MAX, 0, 0, 0}},
  };
  for (const Built& b : cases)
    EXPECT_TRUE(same(b.got, b.expected))
        << b.name << ": " << b.got.xx << " " << b.got.xy << " " << b.got.yx << " " << b.got.yy;
}

}  // namespace
}  // namespace zsprite
