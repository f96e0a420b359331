// Picture families beside the 100 x 100 sprites of sprites.cpp, where the cost of decoding
// runs and of each call shows:
//   short   8 pictures 100 x 100, bands of 5 x 5 blocks of one index alternating with bands of
//           all-different indices, 30% transparent (outside a disc)
//   sample  the 40 pictures of `zsprite sample` (figures, trees, tents ... of mixed sizes)
//   mixed   30 pictures from 8 x 8 to 256 x 128, opaque runs of about 30 pixels, 44% transparent,
//           16% of the pixels half-transparent in the alpha version
//   blocks  16 pictures 64 x 64 of blocks 2-4 pixels wide and high, each of one index, 30% of
//           them transparent: the shortest runs, where a draw's work per span and per row shows
// Each family is drawn 1000 times per iteration, the pictures in turn, at seeded places wholly
// inside the 800 x 600 destination; Mpix/s counts the pictures' whole areas. zsprite is timed
// with drawing forms on and off (suffix _stream) in the same run. Two more cases on the short
// family: a clip window cutting all four edges of the destination (Mpix/s of the visible
// parts), and palette cycling (the palette's contents change every 40 draws). The peers: SDL2
// (8-bit colour key, the 16-bit colour-key RLE ceiling, ARGB8888 blend + RLE), Allegro 4's
// draw_sprite of 8-bit pictures through the palette, and pixman's OVER of premultiplied
// a8r8g8b8 pictures onto r5g6b5.
#include "families.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allegro_peer.h"
#include "counting.h"
#include "sample_data.h"
#include "sprites.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace peers {
namespace {

// Opacity from the indices: opaque, with a half-transparent rim on the pixels next to a
// transparent one (and `extra` of the others at random).
void add_alpha(Picture& p, const std::array<uint16_t, 256>& palette, Rng& rng, int extra_percent) {
  p.eighths.assign(p.index.size(), 0);
  p.colour565.assign(p.index.size(), 0);
  for (int j = 0; j < p.h; ++j)
    for (int i = 0; i < p.w; ++i) {
      size_t k = size_t(j) * p.w + i;
      if (!p.index[k]) continue;
      p.colour565[k] = palette[p.index[k]];
      bool rim = (i == 0 || !p.index[k - 1]) || (i == p.w - 1 || !p.index[k + 1]);
      p.eighths[k] = rim || rng.below(100) < extra_percent ? 4 : 8;
    }
}

Picture short_runs_picture(Rng& rng) {
  Picture p{100, 100, std::vector<uint8_t>(10000), {}, {}};
  const double r = 46.9;  // 30% of the square lies outside this disc
  const double cx = 49.5 + rng.below(3) - 1, cy = 49.5 + rng.below(3) - 1;
  std::vector<uint8_t> blocks(20 * 20);
  for (uint8_t& b : blocks) b = uint8_t(1 + rng.below(255));
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) {
      const bool block_band = (j / 5) % 2 == 0;
      const uint8_t index =
          block_band ? blocks[size_t(j / 5) * 20 + i / 5] : uint8_t(1 + rng.below(255));
      p.index[size_t(j) * 100 + i] = std::hypot(i - cx, j - cy) <= r ? index : 0;
    }
  return p;
}

Picture blocks_picture(Rng& rng) {
  Picture p{64, 64, std::vector<uint8_t>(64 * 64), {}, {}};
  for (int j0 = 0; j0 < p.h;) {
    const int h = std::min(2 + rng.below(3), p.h - j0);
    for (int i0 = 0; i0 < p.w;) {
      const int w = std::min(2 + rng.below(3), p.w - i0);
      const uint8_t index = rng.below(100) < 30 ? 0 : uint8_t(1 + rng.below(255));
      for (int j = j0; j < j0 + h; ++j)
        std::fill_n(&p.index[size_t(j) * p.w + i0], w, index);
      i0 += w;
    }
    j0 += h;
  }
  return p;
}

Picture mixed_picture(Rng& rng) {
  Picture p{8 + rng.below(249), 8 + rng.below(121), {}, {}, {}};
  p.index.assign(size_t(p.w) * p.h, 0);
  for (int j = 0; j < p.h; ++j) {
    int i = 0;
    while (i < p.w) {
      // Transparent gaps of about 24 pixels, opaque runs of about 30 (44% transparent).
      i += rng.below(48) + (i == 0 ? 0 : 1);
      int run = 1 + rng.below(59);
      bool solid = rng.below(2) == 0;
      uint8_t index = uint8_t(1 + rng.below(255));
      for (int k = 0; k < run && i < p.w; ++k, ++i) {
        if (!solid || k % 7 == 6) index = uint8_t(1 + rng.below(255));
        p.index[size_t(j) * p.w + i] = index;
      }
    }
  }
  return p;
}

// The sample set's pictures: drawn by zsprite's own 'X' blitter with a palette that maps each
// index to itself, onto a colour no index gives.
std::vector<Picture> sample_pictures() {
  zsprite::SampleData data = zsprite::make_sample_data('X');
  std::string error;
  auto set = zsprite::load_pics_from_memory(data.pic_set, "sample", &error);
  if (!set) {
    std::fprintf(stderr, "peers_bench: the sample set does not load: %s\n", error.c_str());
    std::exit(1);
  }
  zsprite::TPalette16 identity;
  for (int i = 0; i < 256; ++i) identity[size_t(i)] = uint16_t(i);
  std::vector<Picture> out;
  for (const zsprite::TPic& pic : set->pics) {
    std::vector<uint16_t> px(size_t(pic.dx) * pic.dy, 0xFFFF);
    zsprite::blit_x(pic.data, px.data(), pic.dx * 2u, &identity, 0, 0, pic.dx, pic.dy, 0, 0, 0, 0,
                    pic.dx, pic.dy);
    Picture p{pic.dx, pic.dy, std::vector<uint8_t>(px.size()), {}, {}};
    // Index 0 is a colour in 'X'; the peers' key is index 0, so it becomes index 1 there.
    for (size_t k = 0; k < px.size(); ++k)
      p.index[k] = px[k] == 0xFFFF ? 0 : uint8_t(std::max<uint16_t>(px[k], 1));
    out.push_back(std::move(p));
  }
  return out;
}

void place(Family& f, Rng& rng) {
  for (int n = 0; n < kDraws; ++n) {
    const Picture& p = f.pictures[size_t(n) % f.pictures.size()];
    f.positions.push_back({rng.below(kDestWidth - p.w + 1), rng.below(kDestHeight - p.h + 1)});
  }
}

// ---- the contenders' forms of a family ---------------------------------------------------

struct ZspriteSets {
  std::unique_ptr<zsprite::TPicSet> x, c, q, a;
};

ZspriteSets make_zsprite_sets(const Family& f) {
  const EncodedFamily e = encode_family(f);
  return {load_set('X', e.x), load_set('C', e.x), load_set('Q', e.q), load_set('A', e.a)};
}

struct SdlSurfaces {
  std::vector<SDL_Surface*> index8, rgb565_rle, argb_rle;
};

SDL_Surface* checked(SDL_Surface* s) {
  if (!s) {
    std::fprintf(stderr, "peers_bench: SDL: %s\n", SDL_GetError());
    std::exit(1);
  }
  return s;
}

SdlSurfaces make_sdl_surfaces(const Family& f, const std::array<uint16_t, 256>& palette,
                              SDL_Surface* dest) {
  SdlSurfaces out;
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {red8(palette[size_t(i)]), green8(palette[size_t(i)]), blue8(palette[size_t(i)]),
                  255};
  for (const Picture& p : f.pictures) {
    SDL_Surface* s8 =
        checked(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 8, SDL_PIXELFORMAT_INDEX8));
    SDL_SetPaletteColors(s8->format->palette, colours, 0, 256);
    SDL_Surface* s16 =
        checked(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 16, SDL_PIXELFORMAT_RGB565));
    SDL_Surface* s32 =
        checked(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < p.h; ++y) {
      auto* r8 = static_cast<uint8_t*>(s8->pixels) + y * s8->pitch;
      auto* r16 = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s16->pixels) + y * s16->pitch);
      auto* r32 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s32->pixels) + y * s32->pitch);
      for (int x = 0; x < p.w; ++x) {
        size_t k = size_t(y) * p.w + x;
        r8[x] = p.index[k];
        r16[x] = p.index[k] ? palette[p.index[k]] : kKey565;
        uint16_t c = p.colour565[k];
        r32[x] = uint32_t{alpha8(p.eighths[k])} << 24 | uint32_t{red8(c)} << 16 |
                 uint32_t{green8(c)} << 8 | blue8(c);
      }
    }
    SDL_SetColorKey(s8, SDL_TRUE, 0);
    SDL_SetColorKey(s16, SDL_TRUE, kKey565);
    SDL_SetSurfaceRLE(s16, 1);
    SDL_SetSurfaceBlendMode(s32, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(s32, 1);
    // SDL encodes runs at the first blit: not in a timed iteration.
    SDL_BlitSurface(s16, nullptr, dest, nullptr);
    SDL_BlitSurface(s32, nullptr, dest, nullptr);
    out.index8.push_back(s8);
    out.rgb565_rle.push_back(s16);
    out.argb_rle.push_back(s32);
  }
  return out;
}

// Allegro 4: 8-bit bitmaps drawn through its palette (the one allegro::start set).
std::vector<BITMAP*> make_allegro_bitmaps(const Family& f) {
  std::vector<BITMAP*> out;
  for (const Picture& p : f.pictures) {
    BITMAP* b = allegro::create_bitmap8(p.w, p.h);
    for (int y = 0; y < p.h; ++y) std::memcpy(allegro::row8(b, y), &p.index[size_t(y) * p.w], p.w);
    out.push_back(b);
  }
  return out;
}

// pixman: the alpha pictures premultiplied, as a8r8g8b8 images over their own pixels.
struct PixmanImages {
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<pixman_image_t*> images;
};

PixmanImages make_pixman_images(const Family& f) {
  PixmanImages out;
  out.pixels.reserve(f.pictures.size());
  for (const Picture& p : f.pictures) {
    std::vector<uint32_t>& pixels = out.pixels.emplace_back(p.index.size());
    for (size_t k = 0; k < pixels.size(); ++k) {
      const uint32_t a = alpha8(p.eighths[k]);
      const uint16_t c = p.colour565[k];
      auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
      pixels[k] = a << 24 | pre(red8(c)) << 16 | pre(green8(c)) << 8 | pre(blue8(c));
    }
    out.images.push_back(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, p.w, p.h, pixels.data(), p.w * 4));
  }
  return out;
}

// ---- timing ----------------------------------------------------------------------------------

struct Stage {
  std::unique_ptr<zsprite::TLayer> layer = zsprite::create_layer(kDestWidth, kDestHeight);
  SDL_Surface* sdl = nullptr;
  zsprite::TPalette16 palette{};
  std::array<uint16_t, 256> palette565{};
  std::vector<Family> families;
  std::vector<ZspriteSets> sets;
  std::vector<SdlSurfaces> surfaces;
  BITMAP* allegro = nullptr;  // the destinations of the Allegro and pixman peers
  std::vector<uint16_t> pixman_pixels = std::vector<uint16_t>(size_t(kDestWidth) * kDestHeight);
  pixman_image_t* pixman = nullptr;
  std::vector<std::vector<BITMAP*>> allegro_bitmaps;
  std::vector<PixmanImages> pixman_images;
  zsprite::TClip clip{37, 29, kDestWidth - 2 * 37, kDestHeight - 2 * 29};
  std::vector<Position> clipped_positions;  // the short family, many pictures cut by the clip
  double clipped_visible = 0;               // pixels inside the clip per iteration
};

Stage& stage() {
  static Stage s;
  return s;
}

void fill(uint16_t* pixels, int pitch_pixels, uint16_t colour) {
  for (int y = 0; y < kDestHeight; ++y)
    std::fill_n(pixels + size_t(y) * pitch_pixels, kDestWidth, colour);
}

void paint(uint16_t* pixels, int pitch_pixels) {
  for (int y = 0; y < kDestHeight; ++y)
    for (int x = 0; x < kDestWidth; ++x)
      pixels[size_t(y) * pitch_pixels + x] =
          uint16_t((uint32_t(x * 37 + y * 91) * 2654435761u) >> 16);
}

enum class Kind { x, c, q, a, sdl_index8, sdl_rgb565_rle, sdl_argb_rle, allegro8, pixman_over };

struct Case {
  size_t family;
  Kind kind;
  bool forms = true;
  bool clipped = false;
  bool cycling = false;
  // The kernel level, lowered to what the processor has: the one in force at the start (the
  // best, or ZSPRITE_SIMD's) unless a benchmark's name says otherwise.
  zsprite::SimdLevel level = zsprite::simd_level();
};

void run_case(benchmark::State& state, Case k) {
  Stage& s = stage();
  const Family& f = s.families[k.family];
  const ZspriteSets& z = s.sets[k.family];
  const SdlSurfaces& sdl = s.surfaces[k.family];
  zsprite::set_drawing_forms(k.forms);
  zsprite::ScopedSimdLevel level(k.level);
  zsprite::TLayer* layer = s.layer.get();
  layer->clip = k.clipped ? &s.clip : nullptr;
  SDL_Rect clip_rect{s.clip.x, s.clip.y, s.clip.dx, s.clip.dy};
  SDL_SetClipRect(s.sdl, k.clipped ? &clip_rect : nullptr);
  const std::vector<Position>& at = k.clipped ? s.clipped_positions : f.positions;
  const zsprite::TPicSet* set = k.kind == Kind::x   ? z.x.get()
                                : k.kind == Kind::c ? z.c.get()
                                : k.kind == Kind::q ? z.q.get()
                                                    : z.a.get();
  const bool onto_key = k.kind == Kind::c;
  const bool to_sdl =
      k.kind == Kind::sdl_index8 || k.kind == Kind::sdl_rgb565_rle || k.kind == Kind::sdl_argb_rle;
  uint16_t* pixels = to_sdl                    ? static_cast<uint16_t*>(s.sdl->pixels)
                     : k.kind == Kind::allegro8    ? allegro::row16(s.allegro, 0)
                     : k.kind == Kind::pixman_over ? s.pixman_pixels.data()
                                                   : layer->data;
  const int pitch_pixels = to_sdl                 ? s.sdl->pitch / 2
                           // Allegro's memory bitmaps hold their rows in one block.
                           : k.kind == Kind::allegro8 ? int(allegro::row16(s.allegro, 1) - pixels)
                           : k.kind == Kind::pixman_over ? kDestWidth
                                                         : layer->pitch / 2;
  zsprite::TPalette16 palette = s.palette;
  const size_t count = f.pictures.size();
  if (onto_key)
    fill(pixels, pitch_pixels, 0x001F);
  else
    paint(pixels, pitch_pixels);
  unsigned frame = 0;
  for (auto _ : state) {
    if (onto_key) {
      state.PauseTiming();
      fill(pixels, pitch_pixels, 0x001F);
      state.ResumeTiming();
    }
    for (int n = 0; n < kDraws; ++n) {
      const size_t id = size_t(n) % count;
      const Position p = at[size_t(n)];
      if (k.cycling && n % 40 == 0) {
        // Cycle entries 1..255 by one place: new contents at the same address.
        ++frame;
        for (int i = 1; i < 256; ++i)
          palette[size_t(i)] = s.palette[size_t(1 + (i - 1 + frame) % 255)];
      }
      switch (k.kind) {
        case Kind::sdl_index8:
        case Kind::sdl_rgb565_rle:
        case Kind::sdl_argb_rle: {
          SDL_Surface* src = k.kind == Kind::sdl_index8       ? sdl.index8[id]
                             : k.kind == Kind::sdl_rgb565_rle ? sdl.rgb565_rle[id]
                                                              : sdl.argb_rle[id];
          SDL_Rect to{p.x, p.y, src->w, src->h};
          SDL_BlitSurface(src, nullptr, s.sdl, &to);
          break;
        }
        case Kind::allegro8:
          allegro::draw_sprite(s.allegro, s.allegro_bitmaps[k.family][id], p.x, p.y);
          break;
        case Kind::pixman_over: {
          pixman_image_t* src = s.pixman_images[k.family].images[id];
          pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, s.pixman, 0, 0, 0, 0, p.x, p.y,
                                   f.pictures[id].w, f.pictures[id].h);
          break;
        }
        default: zsprite::draw_pic(layer, p.x, p.y, set, uint16_t(id + 1), &palette);
      }
    }
    benchmark::ClobberMemory();
  }
  zsprite::set_drawing_forms(true);
  layer->clip = nullptr;
  SDL_SetClipRect(s.sdl, nullptr);
  double pixels_per_iteration = 0;
  if (k.clipped) {
    pixels_per_iteration = s.clipped_visible;
  } else {
    for (int n = 0; n < kDraws; ++n) {
      const Picture& pic = f.pictures[size_t(n) % count];
      pixels_per_iteration += double(pic.w) * pic.h;
    }
  }
  state.counters["Mpix/s"] = benchmark::Counter(
      double(state.iterations()) * pixels_per_iteration / 1e6, benchmark::Counter::kIsRate);
  counting::report_pixels(state, pixels_per_iteration);
}

}  // namespace

std::unique_ptr<zsprite::TPicSet> load_set(uint8_t type,
                                           const std::vector<zsprite::EncodedPicture>& pics) {
  std::string error;
  auto set = zsprite::load_pics_from_memory(zsprite::write_pic_set(type, pics), "peers", &error);
  if (!set) {
    std::fprintf(stderr, "peers_bench: a '%c' set does not load: %s\n", type, error.c_str());
    std::exit(1);
  }
  return set;
}

EncodedFamily encode_family(const Family& f) {
  EncodedFamily out;
  for (const Picture& p : f.pictures) {
    zsprite::IndexedPicture ip{uint16_t(p.w), uint16_t(p.h), {}};
    for (uint8_t i : p.index) ip.index.push_back(i ? int16_t{i} : int16_t{-1});
    out.x.push_back({uint16_t(p.w), uint16_t(p.h), 0, 0, zsprite::encode_x(ip)});
    out.q.push_back({uint16_t(p.w), uint16_t(p.h), 0, 0, zsprite::encode_q(ip)});
    out.a.push_back({uint16_t(p.w), uint16_t(p.h), 0, 0,
                     zsprite::encode_a({uint16_t(p.w), uint16_t(p.h), p.colour565, p.eighths})});
  }
  return out;
}

std::vector<Family> make_families(const std::array<uint16_t, 256>& palette) {
  Rng rng(0xfa311e5u);
  std::vector<Family> families(4);
  families[0].name = "short";
  for (int n = 0; n < 8; ++n) families[0].pictures.push_back(short_runs_picture(rng));
  families[1].name = "sample";
  families[1].pictures = sample_pictures();
  families[2].name = "mixed";
  for (int n = 0; n < 30; ++n) families[2].pictures.push_back(mixed_picture(rng));
  for (size_t k = 0; k < 3; ++k) {
    Family& f = families[k];
    for (Picture& p : f.pictures) add_alpha(p, palette, rng, f.name == "mixed" ? 8 : 0);
    place(f, rng);
  }
  // From a generator of its own, so that the other families stay as they were.
  Rng blocks_rng(0xb10c5u);
  families[3].name = "blocks";
  for (int n = 0; n < 16; ++n) families[3].pictures.push_back(blocks_picture(blocks_rng));
  for (Picture& p : families[3].pictures) add_alpha(p, palette, blocks_rng, 0);
  place(families[3], blocks_rng);
  return families;
}

void register_family_benchmarks(const std::array<uint16_t, 256>& palette565) {
  Stage& s = stage();
  s.sdl = checked(
      SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565));
  s.palette565 = palette565;
  for (int i = 0; i < 256; ++i) s.palette[size_t(i)] = palette565[size_t(i)];
  s.families = make_families(palette565);
  s.allegro = allegro::create_bitmap16(kDestWidth, kDestHeight);
  s.pixman = pixman_image_create_bits(PIXMAN_r5g6b5, kDestWidth, kDestHeight,
                                      reinterpret_cast<uint32_t*>(s.pixman_pixels.data()),
                                      kDestWidth * 2);
  for (const Family& f : s.families) {
    s.sets.push_back(make_zsprite_sets(f));
    s.surfaces.push_back(make_sdl_surfaces(f, palette565, s.sdl));
    s.allegro_bitmaps.push_back(make_allegro_bitmaps(f));
    s.pixman_images.push_back(make_pixman_images(f));
  }
  // Clipped: the short family at places anywhere from half outside the clip window's left or
  // top edge to half outside its right or bottom edge.
  Rng rng(0xc11bbedu);
  const Family& shorts = s.families[0];
  for (int n = 0; n < kDraws; ++n) {
    const Picture& p = shorts.pictures[size_t(n) % shorts.pictures.size()];
    Position at{s.clip.x - p.w / 2 + rng.below(s.clip.dx),
                s.clip.y - p.h / 2 + rng.below(s.clip.dy)};
    at.x = std::clamp(at.x, 0, kDestWidth - p.w);
    at.y = std::clamp(at.y, 0, kDestHeight - p.h);
    s.clipped_positions.push_back(at);
    const int x0 = std::max(at.x, s.clip.x), x1 = std::min(at.x + p.w, s.clip.x + s.clip.dx);
    const int y0 = std::max(at.y, s.clip.y), y1 = std::min(at.y + p.h, s.clip.y + s.clip.dy);
    if (x1 > x0 && y1 > y0) s.clipped_visible += double(x1 - x0) * (y1 - y0);
  }

  // Above AVX2, the families are also drawn at AVX2 (suffix _avx2), side by side.
  const bool beside_avx2 = zsprite::detected_simd_level() == zsprite::SimdLevel::avx512;
  for (size_t fi = 0; fi < s.families.size(); ++fi) {
    const std::string family = s.families[fi].name;
    std::printf("family %s: %zu pictures, transparent %.0f%%\n", family.c_str(),
                s.families[fi].pictures.size(), [&] {
                  double clear = 0, all = 0;
                  for (const Picture& p : s.families[fi].pictures) {
                    clear += double(std::count(p.index.begin(), p.index.end(), 0));
                    all += double(p.index.size());
                  }
                  return 100 * clear / all;
                }());
    auto add = [&](const std::string& name, Case k) {
      counting::add(name, [k](benchmark::State& st) { run_case(st, k); });
    };
    for (auto [kind, name] :
         {std::pair{Kind::x, "X"}, std::pair{Kind::c, "C"}, std::pair{Kind::q, "Q"}}) {
      add("family_" + family + "/zsprite_" + name, {fi, kind, true, false, false});
      add("family_" + family + "/zsprite_" + name + "_stream", {fi, kind, false, false, false});
      if (beside_avx2)
        add("family_" + family + "/zsprite_" + name + "_avx2",
            {fi, kind, true, false, false, zsprite::SimdLevel::avx2});
    }
    add("family_" + family + "/sdl2_index8_colorkey", {fi, Kind::sdl_index8, true, false, false});
    add("family_" + family + "/allegro_draw_sprite_8to16", {fi, Kind::allegro8, true, false, false});
    add("family_" + family + "/ceiling_sdl2_rgb565_colorkey_rle",
        {fi, Kind::sdl_rgb565_rle, true, false, false});
    add("family_" + family + "_alpha/zsprite_A", {fi, Kind::a, true, false, false});
    add("family_" + family + "_alpha/zsprite_A_stream", {fi, Kind::a, false, false, false});
    if (beside_avx2)
      add("family_" + family + "_alpha/zsprite_A_avx2",
          {fi, Kind::a, true, false, false, zsprite::SimdLevel::avx2});
    add("family_" + family + "_alpha/sdl2_argb8888_blend_rle",
        {fi, Kind::sdl_argb_rle, true, false, false});
    add("family_" + family + "_alpha/pixman_over_8888_0565",
        {fi, Kind::pixman_over, true, false, false});
  }
  for (auto [kind, name] : {std::pair{Kind::x, "X"}, std::pair{Kind::c, "C"},
                            std::pair{Kind::q, "Q"}, std::pair{Kind::a, "A"}}) {
    counting::add("clipped_short/zsprite_" + std::string(name),
                  [kind](benchmark::State& st) { run_case(st, {0, kind, true, true, false}); });
    counting::add("clipped_short/zsprite_" + std::string(name) + "_stream",
                  [kind](benchmark::State& st) { run_case(st, {0, kind, false, true, false}); });
  }
  counting::add("clipped_short/sdl2_index8_colorkey", [](benchmark::State& st) {
    run_case(st, {0, Kind::sdl_index8, true, true, false});
  });
  for (auto [kind, name] :
       {std::pair{Kind::x, "X"}, std::pair{Kind::c, "C"}, std::pair{Kind::q, "Q"}}) {
    for (size_t fi : {size_t{0}, size_t{1}}) {
      const std::string group = "cycling_" + s.families[fi].name + "/zsprite_" + name;
      counting::add(group, [kind, fi](benchmark::State& st) {
        run_case(st, {fi, kind, true, false, true});
      });
      counting::add(group + "_stream", [kind, fi](benchmark::State& st) {
        run_case(st, {fi, kind, false, false, true});
      });
    }
  }
}

}  // namespace peers
