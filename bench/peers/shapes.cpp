// Filled rectangles and lines against the peers' (peers_bench), on an 800 x 600 5-6-5
// destination:
//   - opaque fills: zsprite fill_rect, memset of the same rows, SDL2 SDL_FillRect on an RGB565
//     surface, Allegro 4 rectfill (16-bit) and pixman_fill, on two families of rectangles (2000
//     small ones of 4-48 pixels a side, 40 large ones of 100-500; some cross the edges);
//   - fills at opacity 16 and 24 of 32: fill_rect against Allegro's rectfill in the trans
//     drawing mode (trans blender at 127 and 191, which Allegro takes as 16 and 24 of 32) and
//     SDL2_gfx boxRGBA (alpha 128 and 191) through SDL2's software renderer on the same kind of
//     surface;
//   - lines: draw_line against Allegro 4 line and SDL2_gfx lineColor, 1000 lines a family:
//     10 pixels long in every direction, 500 long and shallow, and steep ones (500 long,
//     cut to the 600 rows).
// Mpix/s counts the pixels each contender sets (rectangles cut to the destination), the same
// for all. Before anything is timed every contender draws a check scene onto the same
// background: the opaque fills must leave zsprite's pixels exactly; the blended fills the
// same pixels changed, each channel within 1 of zsprite's (libraries round the mix
// differently); the lines the same number of pixels, each within one of zsprite's across
// the line (Bresenham's lines differ in how they round halves).
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allegro_peer.h"
#include "counting.h"
#include "families.h"
#include "sprites.h"
#include "zsprite/cpu.h"
#include "zsprite/shapes.h"
#include "zsprite/surfaces.h"

namespace peers {
namespace {

constexpr int kPixels = kDestWidth * kDestHeight;
constexpr uint16_t kColour = 0x5A5A;  // both bytes equal, so memset does the same work

struct Rect {
  int x, y, w, h;
};
struct Line {
  int x0, y0, x1, y1;
};

std::vector<Rect> rect_family(uint32_t seed, int count, int low, int high) {
  Rng rng(seed);
  std::vector<Rect> out;
  for (int i = 0; i < count; ++i) {
    const int w = low + rng.below(high - low + 1), h = low + rng.below(std::min(high, 400) - low + 1);
    out.push_back({rng.below(kDestWidth + w) - w / 2, rng.below(kDestHeight + h) - h / 2, w, h});
  }
  return out;
}

std::vector<Line> line_family(uint32_t seed, double length, double from, double to, bool steep) {
  Rng rng(seed);
  std::vector<Line> out;
  for (int i = 0; i < 1000; ++i) {
    const double a = from + (to - from) * rng.unit();
    const double dx = length * std::cos(a), dy = length * std::sin(a);
    const double x = 260 + rng.below(280), y = 260 + rng.below(80);
    Line l{int(x - dx / 2), int(y - dy / 2), int(x + dx / 2), int(y + dy / 2)};
    if (steep) {  // 500 pixels high cannot all fit
      l.y0 = std::clamp(l.y0, 0, kDestHeight - 1);
      l.y1 = std::clamp(l.y1, 0, kDestHeight - 1);
    }
    out.push_back(l);
  }
  return out;
}

Rect cut(const Rect& r) {
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, kDestWidth);
  const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, kDestHeight);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

double rect_pixels(const std::vector<Rect>& rects) {
  double n = 0;
  for (const Rect& r : rects) n += double(cut(r).w) * cut(r).h;
  return n;
}
double line_pixels(const std::vector<Line>& lines) {
  double n = 0;
  for (const Line& l : lines) n += std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)) + 1;
  return n;
}

uint16_t background(int x, int y) {
  return static_cast<uint16_t>((static_cast<uint32_t>(x * 37 + y * 91) * 2654435761u) >> 16);
}

// The destinations, one per library, each 800 x 600 with rows 1600 bytes apart.
struct Stage {
  std::unique_ptr<zsprite::TLayer> layer = zsprite::create_layer(kDestWidth, kDestHeight);
  std::vector<uint16_t> plain = std::vector<uint16_t>(kPixels);   // memset's
  std::vector<uint16_t> pixman = std::vector<uint16_t>(kPixels);  // pixman_fill's
  SDL_Surface* sdl = nullptr;
  SDL_Renderer* renderer = nullptr;  // SDL2's software renderer over sdl, for SDL2_gfx
  BITMAP* allegro = nullptr;
};

Stage& stage() {
  static Stage s;
  return s;
}

using RowFn = std::function<uint16_t*(int y)>;

struct Contender {
  std::string name;
  RowFn row;
  std::function<void(const Rect&)> fill;  // rectangles, or
  std::function<void(const Line&)> line;  // lines
  std::function<void()> finish;           // after a batch (SDL's renderer flushes its queue)
  bool zsprite = false;                   // also timed with the scalar kernels forced
};

void paint(const RowFn& row, bool blank) {
  for (int y = 0; y < kDestHeight; ++y) {
    uint16_t* p = row(y);
    for (int x = 0; x < kDestWidth; ++x) p[x] = blank ? 0 : background(x, y);
  }
}

std::vector<uint16_t> snapshot(const RowFn& row) {
  std::vector<uint16_t> out(kPixels);
  for (int y = 0; y < kDestHeight; ++y) std::memcpy(&out[size_t(y) * kDestWidth], row(y), 2 * kDestWidth);
  return out;
}

// Channels of a 5-6-5 pixel.
int red5(uint16_t c) { return c >> 11; }
int green6(uint16_t c) { return (c >> 5) & 63; }
int blue5(uint16_t c) { return c & 31; }

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "peers_bench: equal-work check FAILED: %s\n", what.c_str());
  std::exit(1);
}

// Three rectangles apart from each other, one across the left edge and one across the corner.
const Rect kCheckRects[] = {{-10, 20, 60, 40}, {100, 100, 201, 150}, {700, 550, 150, 80}};

std::vector<uint16_t> fill_check_scene(const Contender& c) {
  paint(c.row, false);
  for (const Rect& r : kCheckRects) c.fill(r);
  if (c.finish) c.finish();
  return snapshot(c.row);
}

void check_fills(const std::vector<Contender>& contenders, bool exact, const std::string& group) {
  const std::vector<uint16_t> want = fill_check_scene(contenders.front());
  for (size_t i = 1; i < contenders.size(); ++i) {
    const std::vector<uint16_t> got = fill_check_scene(contenders[i]);
    int inside_pixels = 0, unchanged = 0;
    for (int k = 0; k < kPixels; ++k) {
      const int x = k % kDestWidth, y = k / kDestWidth;
      bool inside = false;
      for (const Rect& r : kCheckRects)
        inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      const uint16_t g = got[size_t(k)], w = want[size_t(k)];
      inside_pixels += inside;
      unchanged += inside && w == background(x, y);
      const bool close = std::abs(red5(g) - red5(w)) <= 1 && std::abs(green6(g) - green6(w)) <= 1 &&
                         std::abs(blue5(g) - blue5(w)) <= 1;
      if (exact || !inside ? g != w : !close) {
        char text[160];
        std::snprintf(text, sizeof text, "%s/%s at (%d, %d): 0x%04x, zsprite 0x%04x", group.c_str(),
                      contenders[i].name.c_str(), x, y, g, w);
        fail(text);
      }
    }
    // A pixel the mix leaves as it was can happen; most must change.
    if (unchanged * 100 > inside_pixels) fail(group + ": zsprite left most of the rectangles as they were");
  }
}

// The pixels one line sets, on a blank destination.
std::vector<int> line_pixels_set(const Contender& c, const Line& l) {
  paint(c.row, true);
  c.line(l);
  if (c.finish) c.finish();
  std::vector<int> out;
  for (int y = 0; y < kDestHeight; ++y) {
    const uint16_t* p = c.row(y);
    for (int x = 0; x < kDestWidth; ++x)
      if (p[x]) out.push_back(y * kDestWidth + x);
  }
  return out;
}

void check_lines(const std::vector<Contender>& contenders, const std::vector<Line>& lines,
                 const std::string& group) {
  for (size_t n = 0; n < 40; ++n) {
    const Line& l = lines[n];
    const bool steep = std::abs(l.y1 - l.y0) > std::abs(l.x1 - l.x0);
    const std::vector<int> want = line_pixels_set(contenders.front(), l);
    if (double(want.size()) != std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)) + 1.0)
      fail(group + ": zsprite's line " + std::to_string(n) + " has " + std::to_string(want.size()) + " pixels");
    for (size_t i = 1; i < contenders.size(); ++i) {
      const std::vector<int> got = line_pixels_set(contenders[i], l);
      bool near = got.size() == want.size();
      for (int p : got) {
        const int x = p % kDestWidth, y = p / kDestWidth;
        bool found = false;
        for (int d = -1; d <= 1 && !found; ++d) {
          const int q = steep ? y * kDestWidth + x + d : (y + d) * kDestWidth + x;
          found = std::binary_search(want.begin(), want.end(), q);
        }
        near &= found;
      }
      if (!near)
        fail(group + "/" + contenders[i].name + ": line " + std::to_string(n) + " sets " +
             std::to_string(got.size()) + " pixels, not within one of zsprite's " +
             std::to_string(want.size()));
    }
  }
}

void count(benchmark::State& state, double pixels) {
  state.counters["Mpix/s"] =
      benchmark::Counter(double(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
  counting::report_pixels(state, pixels);
}

void time_fills(benchmark::State& state, const Contender& c, const std::vector<Rect>& rects, bool scalar) {
  std::unique_ptr<zsprite::ScopedSimdLevel> level;
  if (scalar) level = std::make_unique<zsprite::ScopedSimdLevel>(zsprite::SimdLevel::scalar);
  paint(c.row, false);
  for (auto _ : state) {
    for (const Rect& r : rects) c.fill(r);
    if (c.finish) c.finish();
    benchmark::ClobberMemory();
  }
  count(state, rect_pixels(rects));
}

void time_lines(benchmark::State& state, const Contender& c, const std::vector<Line>& lines, bool scalar) {
  std::unique_ptr<zsprite::ScopedSimdLevel> level;
  if (scalar) level = std::make_unique<zsprite::ScopedSimdLevel>(zsprite::SimdLevel::scalar);
  paint(c.row, false);
  for (auto _ : state) {
    for (const Line& l : lines) c.line(l);
    if (c.finish) c.finish();
    benchmark::ClobberMemory();
  }
  count(state, line_pixels(lines));
}

}  // namespace

void register_shape_benchmarks() {
  Stage& s = stage();
  s.sdl = SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565);
  s.renderer = s.sdl ? SDL_CreateSoftwareRenderer(s.sdl) : nullptr;
  if (!s.renderer) {
    std::fprintf(stderr, "peers_bench: SDL: %s\n", SDL_GetError());
    std::exit(1);
  }
  s.allegro = allegro::create_bitmap16(kDestWidth, kDestHeight);

  const RowFn zsprite_row = [](int y) {
    return stage().layer->data + size_t(y) * size_t(stage().layer->pitch) / 2;
  };
  const RowFn plain_row = [](int y) { return &stage().plain[size_t(y) * kDestWidth]; };
  const RowFn pixman_row = [](int y) { return &stage().pixman[size_t(y) * kDestWidth]; };
  const RowFn sdl_row = [](int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(stage().sdl->pixels) + y * stage().sdl->pitch);
  };
  const RowFn allegro_row = [](int y) { return allegro::row16(stage().allegro, y); };
  const auto flush = [] { SDL_RenderFlush(stage().renderer); };

  auto zsprite_fill = [&](uint8_t opacity) {
    return Contender{"zsprite_fill_rect", zsprite_row,
                     [opacity](const Rect& r) {
                       zsprite::fill_rect(stage().layer.get(), r.x, r.y, r.w, r.h, kColour, opacity);
                     },
                     nullptr, nullptr, true};
  };
  std::vector<Contender> opaque = {
      zsprite_fill(32),
      {"memset_rows", plain_row,
       [](const Rect& r) {
         const Rect c = cut(r);
         for (int y = c.y; y < c.y + c.h; ++y)
           std::memset(&stage().plain[size_t(y) * kDestWidth + size_t(c.x)], kColour & 0xFF,
                       size_t(c.w) * 2);
       }, nullptr, nullptr},
      {"sdl2_fillrect_rgb565", sdl_row,
       [](const Rect& r) {
         const SDL_Rect at{r.x, r.y, r.w, r.h};
         SDL_FillRect(stage().sdl, &at, kColour);
       }, nullptr, nullptr},
      {"allegro_rectfill16", allegro_row,
       [](const Rect& r) {
         allegro::rectfill(stage().allegro, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, kColour);
       }, nullptr, nullptr},
      {"pixman_fill", pixman_row,
       [](const Rect& r) {
         const Rect c = cut(r);
         if (c.w > 0 && c.h > 0)
           pixman_fill(reinterpret_cast<uint32_t*>(stage().pixman.data()), kDestWidth / 2, 16, c.x,
                       c.y, c.w, c.h, kColour);
       }, nullptr, nullptr},
  };
  auto blended = [&](uint8_t opacity, int allegro_opacity, uint8_t alpha) {
    return std::vector<Contender>{
        zsprite_fill(opacity),
        {"allegro_rectfill_trans16", allegro_row,
         [allegro_opacity](const Rect& r) {
           allegro::rectfill_trans(stage().allegro, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1,
                                   kColour, allegro_opacity);
         }, nullptr, nullptr},
        {"sdl2gfx_boxRGBA", sdl_row,
         [alpha](const Rect& r) {
           boxRGBA(stage().renderer, Sint16(r.x), Sint16(r.y), Sint16(r.x + r.w - 1),
                   Sint16(r.y + r.h - 1), red8(kColour), green8(kColour), blue8(kColour), alpha);
         },
         nullptr, flush, false},
    };
  };
  static const std::vector<Contender> fills[] = {opaque, blended(16, 127, 128), blended(24, 191, 191)};
  static const std::vector<Contender> liners = {
      {"zsprite_draw_line", zsprite_row, nullptr,
       [](const Line& l) { zsprite::draw_line(stage().layer.get(), l.x0, l.y0, l.x1, l.y1, 0xFFFF); },
       nullptr, true},
      {"allegro_line16", allegro_row, nullptr,
       [](const Line& l) { allegro::line(stage().allegro, l.x0, l.y0, l.x1, l.y1, 0xFFFF); }, nullptr,
       false},
      {"sdl2gfx_lineColor", sdl_row, nullptr,
       [](const Line& l) {
         lineColor(stage().renderer, Sint16(l.x0), Sint16(l.y0), Sint16(l.x1), Sint16(l.y1), 0xFFFFFFFFu);
       },
       flush, false},
  };
  static const std::vector<Rect> rect_families[] = {rect_family(0x5eed01, 2000, 4, 48),
                                                    rect_family(0x5eed02, 40, 100, 500)};
  constexpr double pi = 3.14159265358979323846;
  static const std::vector<Line> line_families[] = {
      line_family(0x5eed03, 10, 0, 2 * pi, false),
      line_family(0x5eed04, 500, -pi / 4 + 0.05, pi / 4 - 0.05, false),
      line_family(0x5eed05, 500, pi / 4 + 0.05, 3 * pi / 4 - 0.05, true)};
  const char* fill_groups[] = {"shapes_fill", "shapes_fill16", "shapes_fill24"};
  const char* rect_names[] = {"small", "large"};
  const char* line_names[] = {"short", "long", "steep"};

  for (int f = 0; f < 3; ++f) check_fills(fills[f], f == 0, fill_groups[f]);
  for (int l = 0; l < 3; ++l) check_lines(liners, line_families[l], std::string("shapes_line_") + line_names[l]);
  std::printf("equal-work check: fills and lines of every shape contender agree with zsprite's\n");

  for (int f = 0; f < 3; ++f)
    for (int r = 0; r < 2; ++r)
      for (const Contender& c : fills[f])
        for (bool scalar : {false, true}) {
          if (scalar && !c.zsprite) continue;
          const std::string name = std::string(fill_groups[f]) + "_" + rect_names[r] + "/" + c.name +
                                   (scalar ? "_scalar" : "");
          counting::add(name, [&c, r, scalar](benchmark::State& st) {
            time_fills(st, c, rect_families[r], scalar);
          });
        }
  for (int l = 0; l < 3; ++l)
    for (const Contender& c : liners)
      for (bool scalar : {false, true}) {
        if (scalar && !c.zsprite) continue;
        const std::string name =
            std::string("shapes_line_") + line_names[l] + "/" + c.name + (scalar ? "_scalar" : "");
        counting::add(name, [&c, l, scalar](benchmark::State& st) {
          time_lines(st, c, line_families[l], scalar);
        });
      }
}

}  // namespace peers
