// Transformed draws against the peers, on the short, sample, mixed and blocks families
// (families.cpp): flips, nearest scaling, rotation (with and without scaling), opacity and
// colour modulation. 'A' is measured against the peers that blend only: pixman's nearest OVER
// and SDL2_gfx's rotozoomSurface (32-bit) for rotations, SDL2's ARGB blit with
// an alpha modulation and pixman's OVER through a solid mask for opacity, SDL2's ARGB blit with
// a colour modulation. Every contender draws the same pictures, centred at the same seeded
// places (each transformed picture wholly inside the 800 x 600 5-6-5 destination), 200 draws
// an iteration; Mpix/s counts the destination pixels the transformed pictures cover (their
// area times the square of the scale), the same figure for every contender.
//
// Before anything is timed, each case draws three pictures with every contender onto a
// colour no picture holds and counts the pixels that changed: flips must change exactly the
// pixels zsprite's flipped 'X' changes, with the same colours; the others (whose rounding of
// positions, opacity and colour differs from library to library) must change as many pixels
// as zsprite's 'X' within 5% (at half size, which columns are taken differs). The program stops if
// one does not.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <SDL2_rotozoom.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allegro_peer.h"
#include "counting.h"
#include "families.h"
#include "zsprite/draw_params.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace peers {
namespace {

constexpr int kTransformedDraws = 200;
constexpr uint16_t kUntouched = 0xF81F;  // no picture holds the peers' key colour
// The opacities drawn, in 32nds, and the same for the peers in 255ths: half and half (which
// has a path of its own in zsprite and in SDL2) and one that takes the general mix.
constexpr int kOpacities[2] = {16, 24};
constexpr int kPeerAlphas[2] = {128, 192};
constexpr uint8_t kModulate[3] = {255, 160, 96};

enum class Kind { flip_x, flip_y, flip_xy, scale, rotate, opacity, modulate };

struct Case {
  std::string name;
  Kind kind;
  double degrees = 0, scale = 1;
  int opacity = 0;  // Kind::opacity: an index of kOpacities
};

std::vector<Case> cases() {
  std::vector<Case> out = {
      {"flip_x", Kind::flip_x}, {"flip_y", Kind::flip_y}, {"flip_xy", Kind::flip_xy}};
  for (double s : {0.5, 2.0, 3.0})
    out.push_back({s == 0.5 ? "scale_0.5x" : s == 2 ? "scale_2x" : "scale_3x", Kind::scale, 0, s});
  for (double s : {1.0, 1.5})
    for (int d : {10, 33, 45, 90, 137})
      out.push_back(
          {"rotate_" + std::to_string(d) + (s == 1 ? "" : "_x1.5"), Kind::rotate, double(d), s});
  out.push_back({"opacity_16", Kind::opacity, 0, 1, 0});
  out.push_back({"opacity_24", Kind::opacity, 0, 1, 1});
  out.push_back({"modulate", Kind::modulate});
  return out;
}

zsprite::TTransform matrix(const Case& c) {
  switch (c.kind) {
    case Kind::flip_x: return zsprite::transform_flip(true, false);
    case Kind::flip_y: return zsprite::transform_flip(false, true);
    case Kind::flip_xy: return zsprite::transform_flip(true, true);
    case Kind::scale: return zsprite::transform_scale(c.scale, c.scale);
    case Kind::rotate: return zsprite::transform_rotate(c.degrees, c.scale);
    default: return zsprite::TTransform{};
  }
}

// Where one draw lands: its centre, the box the transformed picture fits in, and the hot spot
// that puts zsprite's picture (offsets 0, 0) centred there.
struct Placed {
  double cx, cy;
  int left, top, w, h;  // the box
  int hot_x, hot_y;
};

Placed place(const Case& c, const zsprite::TTransform& m, const Picture& p, Rng& rng) {
  const double t = c.degrees * M_PI / 180;
  const double bw = c.scale * (p.w * std::fabs(std::cos(t)) + p.h * std::fabs(std::sin(t)));
  const double bh = c.scale * (p.w * std::fabs(std::sin(t)) + p.h * std::fabs(std::cos(t)));
  Placed out{};
  out.w = int(std::ceil(bw)) + 2;
  out.h = int(std::ceil(bh)) + 2;
  out.left = rng.below(std::max(1, kDestWidth - out.w + 1));
  out.top = rng.below(std::max(1, kDestHeight - out.h + 1));
  if (c.kind != Kind::rotate) out.w -= 2, out.h -= 2, out.left += 1, out.top += 1;
  out.cx = out.left + out.w / 2.0;
  out.cy = out.top + out.h / 2.0;
  if (c.kind != Kind::rotate)
    out.cx = out.left + p.w * c.scale / 2, out.cy = out.top + p.h * c.scale / 2;
  // The forward map is the inverse of the matrix (in pixels): hot = centre - F (w/2, h/2).
  const double a = m.xx / 65536.0, b = m.xy / 65536.0, cc = m.yx / 65536.0, d = m.yy / 65536.0;
  const double det = a * d - b * cc;
  const double fx = (d * p.w / 2 - b * p.h / 2) / det, fy = (-cc * p.w / 2 + a * p.h / 2) / det;
  out.hot_x = int(std::lround(out.cx - fx));
  out.hot_y = int(std::lround(out.cy - fy));
  return out;
}

SDL_Surface* checked(SDL_Surface* s) {
  if (!s) {
    std::fprintf(stderr, "peers_bench: SDL: %s\n", SDL_GetError());
    std::exit(1);
  }
  return s;
}

// Every contender's form of one family's pictures.
struct Forms {
  std::unique_ptr<zsprite::TPicSet> x, q, a;
  // SDL: colour-keyed 5-6-5 for scaling, and with the alpha or colour modulation of the
  // cases set once (a change of either makes SDL rebuild its blit, and its runs).
  std::vector<SDL_Surface*> key565, key565_colormod, argb_colormod;
  std::array<std::vector<SDL_Surface*>, 2> key565_alphamod, argb_alphamod;  // by kPeerAlphas
  // Blended ARGB with nothing set: the alpha version's opacities, and the pictures opaque
  // where they draw (alpha 0 or 255), for SDL2_gfx's rotations.
  std::vector<SDL_Surface*> argb_alpha, argb_opaque;
  std::vector<BITMAP*> bitmap16;
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes;
  std::vector<std::vector<uint32_t>> opaque_pixels, alpha_pixels;
  std::vector<pixman_image_t*> opaque, alpha;
};

Forms make_forms(const Family& f, const std::array<uint16_t, 256>& palette, SDL_Surface* sdl_dest) {
  Forms out;
  for (const Picture& p : f.pictures) {
    auto surface = [&](int depth, uint32_t format) {
      return checked(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, depth, format));
    };
    // key16: plain, colour modulated, then alpha modulated by each of kPeerAlphas; argb32:
    // colour modulated, then alpha modulated by each.
    SDL_Surface* key16[4] = {
        surface(16, SDL_PIXELFORMAT_RGB565), surface(16, SDL_PIXELFORMAT_RGB565),
        surface(16, SDL_PIXELFORMAT_RGB565), surface(16, SDL_PIXELFORMAT_RGB565)};
    SDL_Surface* argb32[4] = {
        surface(32, SDL_PIXELFORMAT_ARGB8888), surface(32, SDL_PIXELFORMAT_ARGB8888),
        surface(32, SDL_PIXELFORMAT_ARGB8888), surface(32, SDL_PIXELFORMAT_ARGB8888)};
    SDL_Surface* argb_opaque = surface(32, SDL_PIXELFORMAT_ARGB8888);
    BITMAP* b16 = allegro::create_bitmap16(p.w, p.h);
    auto& op = out.opaque_pixels.emplace_back(size_t(p.w) * p.h);
    auto& ap = out.alpha_pixels.emplace_back(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const size_t k = size_t(y) * p.w + x;
        const uint16_t c16 = p.index[k] ? palette[p.index[k]] : kKey565;
        for (SDL_Surface* s : key16)
          reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = c16;
        allegro::row16(b16, y)[x] = c16;
        const uint16_t c = p.colour565[k];
        const uint32_t a = alpha8(p.eighths[k]);
        for (SDL_Surface* s : argb32)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
              a << 24 | uint32_t{red8(c)} << 16 | uint32_t{green8(c)} << 8 | blue8(c);
        auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
        ap[k] = a << 24 | pre(red8(c)) << 16 | pre(green8(c)) << 8 | pre(blue8(c));
        op[k] = p.index[k] ? 0xFF000000u | uint32_t{red8(c16)} << 16 | uint32_t{green8(c16)} << 8 |
                                 blue8(c16)
                           : 0;
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb_opaque->pixels) +
                                    y * argb_opaque->pitch)[x] = op[k];
      }
    for (SDL_Surface* k : key16) SDL_SetColorKey(k, SDL_TRUE, kKey565);
    for (SDL_Surface* a : argb32) SDL_SetSurfaceBlendMode(a, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceBlendMode(argb_opaque, SDL_BLENDMODE_BLEND);
    out.argb_alpha.push_back(argb32[3]);
    out.argb_opaque.push_back(argb_opaque);
    SDL_SetSurfaceColorMod(key16[1], kModulate[0], kModulate[1], kModulate[2]);
    SDL_SetSurfaceColorMod(argb32[0], kModulate[0], kModulate[1], kModulate[2]);
    out.key565.push_back(key16[0]);
    out.key565_colormod.push_back(key16[1]);
    out.argb_colormod.push_back(argb32[0]);
    for (int o = 0; o < 2; ++o) {
      SDL_Surface* k = key16[2 + o];
      SDL_Surface* a = argb32[1 + o];
      SDL_SetSurfaceAlphaMod(k, uint8_t(kPeerAlphas[o]));
      SDL_SetSurfaceRLE(k, 1);
      SDL_SetSurfaceAlphaMod(a, uint8_t(kPeerAlphas[o]));
      SDL_SetSurfaceRLE(a, 1);
      // Runs are encoded at the first blit, not in a timed one.
      SDL_BlitSurface(k, nullptr, sdl_dest, nullptr);
      SDL_BlitSurface(a, nullptr, sdl_dest, nullptr);
      out.key565_alphamod[size_t(o)].push_back(k);
      out.argb_alphamod[size_t(o)].push_back(a);
    }
    out.bitmap16.push_back(b16);
    out.sizes.push_back({p.w, p.h});
    for (auto [pixels, images] : {std::pair{&op, &out.opaque}, std::pair{&ap, &out.alpha}}) {
      pixman_image_t* image =
          pixman_image_create_bits(PIXMAN_a8r8g8b8, p.w, p.h, pixels->data(), p.w * 4);
      pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
      images->push_back(image);
    }
  }
  const EncodedFamily e = encode_family(f);
  out.x = load_set('X', e.x);
  out.q = load_set('Q', e.q);
  out.a = load_set('A', e.a);
  return out;
}

struct Stage {
  std::array<uint16_t, 256> palette565{};
  zsprite::TPalette16 palette{};
  std::vector<Family> families;
  std::vector<Forms> forms;
  std::unique_ptr<zsprite::TLayer> layer = zsprite::create_layer(kDestWidth, kDestHeight);
  SDL_Surface* sdl = nullptr;
  BITMAP* allegro = nullptr;
  std::vector<uint16_t> pixman_pixels = std::vector<uint16_t>(size_t(kDestWidth) * kDestHeight);
  pixman_image_t* pixman = nullptr;
  pixman_image_t* opacity_masks[2] = {nullptr, nullptr};  // solid, by kPeerAlphas
};

Stage& stage() {
  static Stage s;
  return s;
}

// One way of drawing picture n of a family at a place, and the rows of its destination.
struct Contender {
  std::string name;
  std::function<void(const Forms&, size_t n, const Placed&)> draw;
  std::function<uint16_t*(int y)> row;
  bool alpha_pictures = false;  // draws the alpha version of the pictures
};

uint16_t* zsprite_row(int y) {
  zsprite::TLayer* l = stage().layer.get();
  return l->data + size_t(y) * size_t(l->pitch) / 2;
}
uint16_t* sdl_row(int y) {
  SDL_Surface* s = stage().sdl;
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}
uint16_t* allegro_row(int y) { return allegro::row16(stage().allegro, y); }
uint16_t* pixman_row(int y) { return &stage().pixman_pixels[size_t(y) * kDestWidth]; }

Contender zsprite_contender(char letter, const Case& c, bool transformed) {
  zsprite::TDrawParams params;
  if (transformed) {
    params.inverse = matrix(c);
    if (c.kind == Kind::opacity) params.opacity = uint8_t(kOpacities[c.opacity]);
    if (c.kind == Kind::modulate)
      params.modulate_r = kModulate[0], params.modulate_g = kModulate[1],
      params.modulate_b = kModulate[2];
  }
  std::string name = std::string("zsprite_") + letter + (transformed ? "" : "_untransformed");
  return {name,
          [letter, params, transformed](const Forms& f, size_t n, const Placed& p) {
            const zsprite::TPicSet* set = letter == 'X'   ? f.x.get()
                                          : letter == 'Q' ? f.q.get()
                                                          : f.a.get();
            if (transformed)
              zsprite::draw_pic_ex(stage().layer.get(), p.hot_x, p.hot_y, set, uint16_t(n + 1),
                                   &stage().palette, params);
            else
              zsprite::draw_pic(stage().layer.get(), p.left, p.top, set, uint16_t(n + 1),
                                &stage().palette);
          },
          zsprite_row, letter == 'A'};
}

void pixman_draw(pixman_image_t* image, const zsprite::TTransform& m, const Placed& p) {
  // Destination pixel (left + i, top + j) samples the picture at M ((left + i + 0.5, top + j +
  // 0.5) - hot): pixman's transform maps (i + 0.5, j + 0.5) the same way with this translation.
  const int64_t dx = p.left - p.hot_x, dy = p.top - p.hot_y;
  pixman_transform_t t{{{m.xx, m.xy, pixman_fixed_t(int64_t{m.xx} * dx + int64_t{m.xy} * dy)},
                        {m.yx, m.yy, pixman_fixed_t(int64_t{m.yx} * dx + int64_t{m.yy} * dy)},
                        {0, 0, pixman_fixed_1}}};
  pixman_image_set_transform(image, &t);
  pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, stage().pixman, 0, 0, 0, 0, p.left,
                           p.top, p.w, p.h);
}

// The picture at an opacity: pixman's OVER through a solid mask of that alpha.
void pixman_masked_draw(pixman_image_t* image, pixman_image_t* mask, const Placed& p) {
  pixman_image_set_transform(image, nullptr);  // the rotations leave theirs
  pixman_image_composite32(PIXMAN_OP_OVER, image, mask, stage().pixman, 0, 0, 0, 0, p.left, p.top,
                           p.w, p.h);
}

// SDL2_gfx's rotation of a 32-bit picture (nearest), made at each draw as its users make it,
// blended onto the destination centred where zsprite's is, then freed.
void rotozoom_draw(SDL_Surface* picture, const Case& c, const Placed& p) {
  SDL_Surface* turned = rotozoomSurface(picture, c.degrees, c.scale, SMOOTHING_OFF);
  if (!turned) return;
  SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_BLEND);
  SDL_Rect to{int(std::lround(p.cx - turned->w / 2.0)), int(std::lround(p.cy - turned->h / 2.0)),
              turned->w, turned->h};
  SDL_BlitSurface(turned, nullptr, stage().sdl, &to);
  SDL_FreeSurface(turned);
}

// The peers of a case; `alpha`: the peers of 'A' where they differ.
std::vector<Contender> peer_contenders(const Case& c, bool alpha) {
  std::vector<Contender> out;
  const zsprite::TTransform m = matrix(c);
  auto flip = c.kind == Kind::flip_x   ? allegro::Flip::x
              : c.kind == Kind::flip_y ? allegro::Flip::y
                                       : allegro::Flip::xy;
  switch (c.kind) {
    case Kind::flip_x:
    case Kind::flip_y:
    case Kind::flip_xy:
      out.push_back({"allegro_draw_sprite_flip16",
                     [flip](const Forms& f, size_t n, const Placed& p) {
                       allegro::draw_sprite_flipped(stage().allegro, f.bitmap16[n], p.left, p.top,
                                                    flip);
                     },
                     allegro_row});
      break;
    case Kind::scale:
      out.push_back({"sdl2_blitscaled_rgb565_colorkey",
                     [](const Forms& f, size_t n, const Placed& p) {
                       SDL_Rect to{p.left, p.top, p.w, p.h};
                       SDL_BlitScaled(f.key565[n], nullptr, stage().sdl, &to);
                     },
                     sdl_row});
      out.push_back({"allegro_stretch_sprite16",
                     [](const Forms& f, size_t n, const Placed& p) {
                       allegro::stretch_sprite(stage().allegro, f.bitmap16[n], p.left, p.top, p.w,
                                               p.h);
                     },
                     allegro_row});
      out.push_back(
          {"pixman_nearest_8888_over_0565",
           [m](const Forms& f, size_t n, const Placed& p) { pixman_draw(f.opaque[n], m, p); },
           pixman_row});
      break;
    case Kind::rotate:
      out.push_back({"allegro_pivot_scaled_sprite16",
                     [c](const Forms& f, size_t n, const Placed& p) {
                       allegro::pivot_scaled_sprite(stage().allegro, f.bitmap16[n],
                                                    int(std::lround(p.cx)), int(std::lround(p.cy)),
                                                    f.sizes[n].w / 2, f.sizes[n].h / 2, c.degrees,
                                                    c.scale);
                     },
                     allegro_row});
      out.push_back(
          {alpha ? "pixman_nearest_8888_over_0565_alpha" : "pixman_nearest_8888_over_0565",
           [m, alpha](const Forms& f, size_t n, const Placed& p) {
             pixman_draw(alpha ? f.alpha[n] : f.opaque[n], m, p);
           },
           pixman_row, alpha});
      out.push_back({alpha ? "sdl2_gfx_rotozoom_argb8888_blend_alpha"
                           : "sdl2_gfx_rotozoom_argb8888_blend",
                     [c, alpha](const Forms& f, size_t n, const Placed& p) {
                       rotozoom_draw(alpha ? f.argb_alpha[n] : f.argb_opaque[n], c, p);
                     },
                     sdl_row, alpha});
      break;
    case Kind::opacity:
      out.push_back({alpha ? "pixman_8888_over_0565_solid_mask_alpha"
                           : "pixman_8888_over_0565_solid_mask",
                     [o = size_t(c.opacity), alpha](const Forms& f, size_t n, const Placed& p) {
                       pixman_masked_draw(alpha ? f.alpha[n] : f.opaque[n],
                                          stage().opacity_masks[o], p);
                     },
                     pixman_row, alpha});
      if (alpha) {
        out.push_back({"sdl2_argb8888_blend_rle_alphamod",
                       [o = size_t(c.opacity)](const Forms& f, size_t n, const Placed& p) {
                         SDL_Surface* s = f.argb_alphamod[o][n];
                         SDL_Rect to{p.left, p.top, s->w, s->h};
                         SDL_BlitSurface(s, nullptr, stage().sdl, &to);
                       },
                       sdl_row, true});
        break;
      }
      out.push_back({"sdl2_rgb565_colorkey_rle_alphamod",
                     [o = size_t(c.opacity)](const Forms& f, size_t n, const Placed& p) {
                       SDL_Surface* s = f.key565_alphamod[o][n];
                       SDL_Rect to{p.left, p.top, s->w, s->h};
                       SDL_BlitSurface(s, nullptr, stage().sdl, &to);
                     },
                     sdl_row});
      out.push_back({"allegro_draw_trans_sprite16",
                     [alpha = kPeerAlphas[c.opacity]](const Forms& f, size_t n, const Placed& p) {
                       allegro::draw_trans_sprite(stage().allegro, f.bitmap16[n], p.left, p.top,
                                                  alpha);
                     },
                     allegro_row});
      break;
    case Kind::modulate:
      out.push_back({alpha ? "sdl2_argb8888_blend_colormod" : "sdl2_rgb565_colorkey_colormod",
                     [alpha](const Forms& f, size_t n, const Placed& p) {
                       SDL_Surface* s = alpha ? f.argb_colormod[n] : f.key565_colormod[n];
                       SDL_Rect to{p.left, p.top, s->w, s->h};
                       SDL_BlitSurface(s, nullptr, stage().sdl, &to);
                     },
                     sdl_row, alpha});
      out.push_back({"allegro_draw_lit_sprite16",
                     [](const Forms& f, size_t n, const Placed& p) {
                       allegro::draw_lit_sprite(stage().allegro, f.bitmap16[n], p.left, p.top, 0, 0,
                                                0, 96);
                     },
                     allegro_row});
      break;
  }
  return out;
}

// The places of one case on one family, and the destination pixels they cover.
struct Places {
  std::vector<Placed> at;  // kTransformedDraws, picture n % count at at[n]
  double covered = 0;
};

Places make_places(const Case& c, const Family& f, uint32_t seed) {
  Rng rng(seed);
  Places out;
  const zsprite::TTransform m = matrix(c);
  for (int n = 0; n < kTransformedDraws; ++n) {
    const Picture& p = f.pictures[size_t(n) % f.pictures.size()];
    out.at.push_back(place(c, m, p, rng));
    out.covered += double(p.w) * p.h * c.scale * c.scale;
  }
  return out;
}

void clear_all(uint16_t colour) {
  for (auto row : {zsprite_row, sdl_row, allegro_row, pixman_row})
    for (int y = 0; y < kDestHeight; ++y) std::fill_n(row(y), kDestWidth, colour);
}

void paint_all() {
  for (auto row : {zsprite_row, sdl_row, allegro_row, pixman_row})
    for (int y = 0; y < kDestHeight; ++y)
      for (int x = 0; x < kDestWidth; ++x)
        row(y)[x] = uint16_t((uint32_t(x * 37 + y * 91) * 2654435761u) >> 16);
}

// Three pictures drawn onto kUntouched, far apart: the pixels.
std::vector<uint16_t> check_draw(const Contender& c, const Forms& f, const Places& places) {
  clear_all(kUntouched);
  for (int n = 0; n < 3; ++n) c.draw(f, size_t(n) % f.sizes.size(), places.at[size_t(n)]);
  std::vector<uint16_t> out;
  for (int y = 0; y < kDestHeight; ++y) out.insert(out.end(), c.row(y), c.row(y) + kDestWidth);
  return out;
}

size_t changed(const std::vector<uint16_t>& pixels) {
  return size_t(
      std::count_if(pixels.begin(), pixels.end(), [](uint16_t p) { return p != kUntouched; }));
}

struct Timed {
  std::string name;
  Contender contender;
  size_t family;
  const Places* places;
};

void run(benchmark::State& state, const Timed& t) {
  const Forms& f = stage().forms[t.family];
  const size_t count = f.sizes.size();
  paint_all();
  for (auto _ : state) {
    for (int n = 0; n < kTransformedDraws; ++n)
      t.contender.draw(f, size_t(n) % count, t.places->at[size_t(n)]);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(
      double(state.iterations()) * t.places->covered / 1e6, benchmark::Counter::kIsRate);
  counting::report_pixels(state, t.places->covered);
}

}  // namespace

void register_transformed_benchmarks(const std::array<uint16_t, 256>& palette565) {
  Stage& s = stage();
  s.palette565 = palette565;
  for (int i = 0; i < 256; ++i) s.palette[size_t(i)] = palette565[size_t(i)];
  s.sdl = checked(
      SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565));
  s.allegro = allegro::create_bitmap16(kDestWidth, kDestHeight);
  s.pixman =
      pixman_image_create_bits(PIXMAN_r5g6b5, kDestWidth, kDestHeight,
                               reinterpret_cast<uint32_t*>(s.pixman_pixels.data()), kDestWidth * 2);
  for (int o = 0; o < 2; ++o) {
    const uint16_t a = uint16_t(kPeerAlphas[o] * 257);
    const pixman_color_t solid{a, a, a, a};
    s.opacity_masks[o] = pixman_image_create_solid_fill(&solid);
  }
  s.families = make_families(palette565);
  for (const Family& f : s.families) s.forms.push_back(make_forms(f, palette565, s.sdl));
  // Drawing forms resolved before timing, as a game's first frames would.
  for (const Forms& f : s.forms)
    for (const auto* set : {f.x.get(), f.q.get(), f.a.get()})
      zsprite::prepare_drawing_forms(*set, &s.palette);

  static std::vector<Places> all_places;
  static std::vector<Timed> timed;
  const std::vector<Case> list = cases();
  all_places.reserve(list.size() * s.families.size());
  bool ok = true;
  int compared = 0;
  for (const Case& c : list) {
    const bool flip = c.kind == Kind::flip_x || c.kind == Kind::flip_y || c.kind == Kind::flip_xy;
    const bool with_alpha = !flip && c.kind != Kind::scale;
    for (size_t fi = 0; fi < s.families.size(); ++fi) {
      const Forms& f = s.forms[fi];
      all_places.push_back(make_places(c, s.families[fi], 0x7a5f0000u + uint32_t(fi)));
      const Places& places = all_places.back();
      std::vector<Contender> contenders;
      for (char l : std::string(with_alpha ? "XQA" : "XQ")) {
        contenders.push_back(zsprite_contender(l, c, true));
        if (flip) contenders.push_back(zsprite_contender(l, c, false));
      }
      for (const Contender& p : peer_contenders(c, false)) contenders.push_back(p);
      if (with_alpha)
        for (const Contender& p : peer_contenders(c, true))
          if (p.alpha_pictures) contenders.push_back(p);
      const std::vector<uint16_t> want = check_draw(contenders.front(), f, places);
      const std::vector<uint16_t> want_alpha =
          with_alpha ? check_draw(zsprite_contender('A', c, true), f, places) : want;
      for (const Contender& k : contenders) {
        if (k.name.find("_untransformed") != std::string::npos) continue;
        const std::vector<uint16_t>& reference = k.alpha_pictures ? want_alpha : want;
        const std::vector<uint16_t> got = check_draw(k, f, places);
        const double ratio = double(changed(got)) / double(std::max<size_t>(1, changed(reference)));
        const bool same = flip ? got == reference : std::fabs(ratio - 1) <= 0.05;
        if (!same || changed(reference) == 0) {
          std::fprintf(stderr,
                       "peers_bench: equal-work check FAILED: %s/%s %s: %zu pixels changed, "
                       "zsprite %zu%s\n",
                       c.name.c_str(), s.families[fi].name.c_str(), k.name.c_str(), changed(got),
                       changed(reference), flip ? " (flips must give the same pixels)" : "");
          ok = false;
        }
        ++compared;
      }
      for (const Contender& k : contenders)
        timed.push_back(
            {"transformed_" + c.name + "_" + s.families[fi].name + "/" + k.name, k, fi, &places});
    }
  }
  if (!ok) std::exit(1);
  std::printf("transformed equal-work check: %d contenders agree with zsprite\n", compared);
  for (const Timed& t : timed)
    counting::add(t.name, [&t](benchmark::State& st) { run(st, t); });
}

}  // namespace peers
