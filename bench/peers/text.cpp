// Text: zsprite's draw_text against Allegro 4's textout_ex and SDL2_gfx's stringRGBA (when
// SDL2_gfx is installed: PEERS_SDL2_GFX), the same strings at the same seeded positions into an
// 800 x 600 RGB565 destination, reported in Mpixel/s of glyph cells (8 x 8 or 8 x 16 pixels a
// character).
//
// The glyphs are Allegro's built-in 8x8 font, read back from textout_ex: zsprite's fonts are
// made of them (one picture a character: 'X' with the text colour in the palette or white
// modulated, 'A' in the text colour or white modulated), and SDL2_gfx is given them with
// gfxPrimitivesSetFont, so all three draw the same pixels; the 8x16 family doubles every row
// (Allegro's built-in font has no such size: zsprite and SDL2_gfx only). Before anything is
// timed every contender draws every string and must give the pixels of zsprite's 'X' font; the
// program stops if one does not.
#include "text.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#ifdef PEERS_SDL2_GFX
#include <SDL2_gfxPrimitives.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allegro_peer.h"
#include "counting.h"
#include "families.h"  // load_set
#include "sprites.h"
#include "zsprite/cpu.h"
#include "zsprite/pic_writer.h"
#include "zsprite/text.h"

namespace peers {
namespace {

constexpr int kStrings = 400;
constexpr int kStringLength = 32;
constexpr uint16_t kTextColour565 = 0xFFE0;  // yellow: every channel exact in 8 and 5/6 bits
constexpr int kFirstCode = 32, kLastCode = 126;

// Rows of one character cell, bit 7 the leftmost pixel.
using Cell = std::vector<uint8_t>;

struct Text {
  std::string chars;
  int x, y;  // the cell's top-left corner
};

struct GlyphFamily {
  std::string name;
  int height;               // 8, 16 or 12
  std::vector<Cell> cells;  // characters kFirstCode..kLastCode
  std::vector<uint8_t> sdl_font;  // SDL2_gfx's layout: 256 characters of `height` rows
  std::unique_ptr<zsprite::TFont> x_font, a_font, a_yellow_font;
  bool allegro = false;  // Allegro's own font has these cells
};

const std::vector<Text>& texts() {
  static const std::vector<Text> all = [] {
    Rng rng(0x7E47);
    std::vector<Text> out;
    for (int n = 0; n < kStrings; ++n) {
      Text t{"", rng.below(kDestWidth - 8 * kStringLength), rng.below(kDestHeight - 16)};
      for (int k = 0; k < kStringLength; ++k)
        t.chars += char(kFirstCode + rng.below(kLastCode - kFirstCode + 1));
      out.push_back(std::move(t));
    }
    return out;
  }();
  return all;
}

// Allegro's 8x8 glyphs, drawn by textout_ex into a cleared cell and read back.
std::vector<Cell> allegro_cells() {
  BITMAP* cell = allegro::create_bitmap16(8, 8);
  std::vector<Cell> cells;
  for (int c = kFirstCode; c <= kLastCode; ++c) {
    allegro::clear_to_color(cell, 0);
    const char s[2] = {char(c), 0};
    allegro::textout(cell, s, 0, 0, 0xFFFF);
    Cell rows(8, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (allegro::row16(cell, y)[x]) rows[size_t(y)] |= uint8_t(0x80 >> x);
    cells.push_back(rows);
  }
  return cells;
}

// A font of the cells in encoding 'X' (index 1 where lit) or 'A' (colour565, opaque, where lit),
// the pen at the cell's bottom-left corner. Each picture holds the lit pixels' bounding box, as
// the pictures of `zsprite font` do, with offsets that keep every pixel where the cell has it.
std::unique_ptr<zsprite::TFont> make_font(const std::vector<Cell>& cells, int height, char encoding,
                                          uint16_t colour565 = 0xFFFF) {
  std::vector<zsprite::EncodedPicture> pics;
  zsprite::TFontFile file;
  file.pictures_file = "cells.gmx";
  file.line_height = height;
  file.ascent = height;
  file.replacement = U'?';
  for (size_t k = 0; k < cells.size(); ++k) {
    int left = 8, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x)
        if (cells[k][size_t(y)] & (0x80 >> x))
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
          bottom = std::max(bottom, y);
    if (right < 0) left = right + 1, top = bottom + 1;  // no ink: an empty picture
    const uint16_t dx = uint16_t(right - left + 1), dy = uint16_t(bottom - top + 1);
    zsprite::EncodedPicture pic{dx, dy, int16_t(left), int16_t(top - height), {}};
    zsprite::IndexedPicture indexed{dx, dy, {}};
    zsprite::ColourPicture colour{dx, dy, {}, {}};
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const bool lit = cells[k][size_t(y)] & (0x80 >> x);
        indexed.index.push_back(lit ? 1 : -1);
        colour.colour.push_back(colour565);
        colour.opacity.push_back(lit ? 8 : 0);
      }
    pic.stream = encoding == 'A' ? zsprite::encode_a(colour) : zsprite::encode_x(indexed);
    pics.push_back(std::move(pic));
    file.glyphs.push_back({char32_t(kFirstCode + k), uint16_t(k + 1), 8});
  }
  const std::vector<uint8_t> bytes = zsprite::write_font(file);
  std::string why;
  auto font = zsprite::load_font_from_memory(bytes.data(), bytes.size(),
                                             load_set(uint8_t(encoding), pics), "cells.zfont", &why);
  if (!font) {
    std::fprintf(stderr, "peers_bench: %s\n", why.c_str());
    std::exit(1);
  }
  return font;
}

GlyphFamily make_family(std::string name, const std::vector<Cell>& cells8, int height, bool allegro) {
  GlyphFamily f;
  f.name = std::move(name);
  f.height = height;
  f.allegro = allegro;
  for (const Cell& c : cells8) {
    Cell rows;
    for (int y = 0; y < height; ++y) rows.push_back(c[size_t(y * 8 / height)]);
    f.cells.push_back(rows);
  }
  f.sdl_font.assign(256 * size_t(height), 0);
  for (size_t k = 0; k < f.cells.size(); ++k)
    for (int y = 0; y < height; ++y)
      f.sdl_font[(kFirstCode + k) * size_t(height) + size_t(y)] = f.cells[k][size_t(y)];
  f.x_font = make_font(f.cells, height, 'X');
  f.a_font = make_font(f.cells, height, 'A');
  f.a_yellow_font = make_font(f.cells, height, 'A', kTextColour565);
  return f;
}

std::vector<GlyphFamily>& families() {
  static std::vector<GlyphFamily> all = [] {
    const std::vector<Cell> cells = allegro_cells();
    std::vector<GlyphFamily> out;
    out.push_back(make_family("8x8", cells, 8, true));
    out.push_back(make_family("8x16", cells, 16, false));
    out.push_back(make_family("8x12", cells, 12, false));
    return out;
  }();
  return all;
}

using RowFn = std::function<uint16_t*(int y)>;

struct Contender {
  std::string name;
  RowFn row;
  std::function<void(const GlyphFamily&)> prepare;  // before a family's draws
  std::function<void(const GlyphFamily&, const Text&)> draw;
  std::function<void()> finish;  // after the draws of an iteration
  bool zsprite = false;
  bool needs_allegro_font = false;
};

struct Destinations {
  std::unique_ptr<zsprite::TLayer> layer = zsprite::create_layer(kDestWidth, kDestHeight);
  zsprite::TPalette16 yellow{}, white{};
  BITMAP* allegro = allegro::create_bitmap16(kDestWidth, kDestHeight);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  zsprite::TDrawParams modulated_yellow;

  Destinations() {
    if (!renderer) {
      std::fprintf(stderr, "peers_bench: SDL: %s\n", SDL_GetError());
      std::exit(1);
    }
    yellow[1] = kTextColour565;
    white[1] = 0xFFFF;
    modulated_yellow.modulate_b = 0;
  }
};

Destinations& dest() {
  static Destinations d;
  return d;
}

std::vector<Contender> contenders() {
  Destinations& d = dest();
  const RowFn layer_row = [](int y) { return dest().layer->data + size_t(y) * kDestWidth; };
  const auto none = [](const GlyphFamily&) {};
  const auto nothing = [] {};
  return {
      {"zsprite_X_palette", layer_row, none,
       [](const GlyphFamily& f, const Text& t) {
         zsprite::draw_text(dest().layer.get(), t.x, t.y + f.height, f.x_font.get(), &dest().yellow,
                            t.chars);
       },
       nothing, true},
      {"zsprite_X_modulate", layer_row, none,
       [](const GlyphFamily& f, const Text& t) {
         zsprite::draw_text(dest().layer.get(), t.x, t.y + f.height, f.x_font.get(), &dest().white,
                            t.chars, dest().modulated_yellow);
       },
       nothing, true},
      {"zsprite_A", layer_row, none,
       [](const GlyphFamily& f, const Text& t) {
         zsprite::draw_text(dest().layer.get(), t.x, t.y + f.height, f.a_yellow_font.get(), nullptr,
                            t.chars);
       },
       nothing, true},
      {"zsprite_A_modulate", layer_row, none,
       [](const GlyphFamily& f, const Text& t) {
         zsprite::draw_text(dest().layer.get(), t.x, t.y + f.height, f.a_font.get(), nullptr,
                            t.chars, dest().modulated_yellow);
       },
       nothing, true},
      {"allegro_textout_ex", [&d](int y) { return allegro::row16(d.allegro, y); }, none,
       [](const GlyphFamily&, const Text& t) {
         allegro::textout(dest().allegro, t.chars.c_str(), t.x, t.y, kTextColour565);
       },
       nothing, false, true},
#ifdef PEERS_SDL2_GFX
      {"sdl2_gfx_stringRGBA",
       [&d](int y) {
         return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.surface->pixels) +
                                            size_t(y) * size_t(d.surface->pitch));
       },
       [](const GlyphFamily& f) { gfxPrimitivesSetFont(f.sdl_font.data(), 8, Uint32(f.height)); },
       [](const GlyphFamily&, const Text& t) {
         stringRGBA(dest().renderer, Sint16(t.x), Sint16(t.y), t.chars.c_str(), 255, 255, 0, 255);
       },
       [] { SDL_RenderFlush(dest().renderer); }},
#endif
  };
}

void paint(const RowFn& row) {
  for (int y = 0; y < kDestHeight; ++y)
    for (int x = 0; x < kDestWidth; ++x)
      row(y)[x] = uint16_t((uint32_t(x * 37 + y * 91) * 2654435761u) >> 16);
}

std::vector<uint16_t> draw_all(const Contender& c, const GlyphFamily& f) {
  paint(c.row);
  c.prepare(f);
  for (const Text& t : texts()) c.draw(f, t);
  c.finish();
  std::vector<uint16_t> pixels;
  for (int y = 0; y < kDestHeight; ++y) pixels.insert(pixels.end(), c.row(y), c.row(y) + kDestWidth);
  return pixels;
}

bool equal_work(const std::vector<Contender>& all) {
  for (const GlyphFamily& f : families()) {
    const std::vector<uint16_t> reference = draw_all(all.front(), f);
    size_t lit = 0;
    std::vector<uint16_t> background;
    {
      const Contender& c = all.front();
      paint(c.row);
      for (int y = 0; y < kDestHeight; ++y)
        background.insert(background.end(), c.row(y), c.row(y) + kDestWidth);
    }
    for (size_t i = 0; i < reference.size(); ++i) lit += reference[i] != background[i];
    if (lit < size_t(kStrings) * kStringLength * 4) {
      std::fprintf(stderr, "peers_bench: text equal-work check FAILED: zsprite drew %zu pixels\n", lit);
      return false;
    }
    for (size_t n = 1; n < all.size(); ++n) {
      if (all[n].needs_allegro_font && !f.allegro) continue;
      const std::vector<uint16_t> got = draw_all(all[n], f);
      for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != reference[i]) {
          std::fprintf(stderr,
                       "peers_bench: text equal-work check FAILED: %s, %s: (%zu, %zu) holds 0x%04x, "
                       "zsprite_X_palette 0x%04x\n",
                       all[n].name.c_str(), f.name.c_str(), i % kDestWidth, i / kDestWidth, got[i],
                       reference[i]);
          return false;
        }
    }
  }
  // What a glyph of the strings costs to draw: its lit pixels and their runs in rows (spans).
  double spans = 0, lit = 0;
  for (const Text& t : texts())
    for (char c : t.chars) {
      const Cell& cell = families().front().cells[size_t(c - kFirstCode)];
      for (uint8_t row : cell) {
        lit += __builtin_popcount(row);
        spans += __builtin_popcount(uint8_t(row & ~(row >> 1)));  // a run's leftmost pixel
      }
    }
  const double glyphs = double(kStrings) * kStringLength;
  std::printf("text equal-work check: every contender draws the pixels of zsprite's 'X' font; "
              "%d strings of %d characters, 8x8 glyphs of %.1f lit pixels in %.1f spans on average\n",
              kStrings, kStringLength, lit / glyphs, spans / glyphs);
  return true;
}

}  // namespace

bool register_text_benchmarks() {
  static const std::vector<Contender> all = contenders();
  if (!equal_work(all)) return false;
  for (const GlyphFamily& f : families())
    for (const Contender& c : all)
      for (bool scalar : {false, true}) {
        if (c.needs_allegro_font && !f.allegro) continue;
        if (scalar && !c.zsprite) continue;
        const std::string name = "text_" + f.name + "/" + c.name + (scalar ? "_scalar" : "");
        counting::add(name, [&c, &f, scalar](benchmark::State& state) {
          std::unique_ptr<zsprite::ScopedSimdLevel> level;
          if (scalar) level = std::make_unique<zsprite::ScopedSimdLevel>(zsprite::SimdLevel::scalar);
          paint(c.row);
          c.prepare(f);
          for (auto _ : state) {
            for (const Text& t : texts()) c.draw(f, t);
            c.finish();
            benchmark::ClobberMemory();
          }
          const double cells = double(kStrings) * kStringLength * 8 * f.height;
          state.counters["Mpix/s"] =
              benchmark::Counter(double(state.iterations()) * cells / 1e6, benchmark::Counter::kIsRate);
          counting::report_pixels(state, cells);
        });
      }
  return true;
}

}  // namespace peers
