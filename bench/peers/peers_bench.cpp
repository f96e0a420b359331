// zsprite against the libraries our users would pick instead (SDL2 with SDL2_gfx, Allegro 4,
// pixman; text against SDL2_gfx and Allegro in text.cpp):
// the same generated 100 x 100 sprites, drawn 1000 times at the same seeded positions into an
// 800 x 600 16-bit (5-6-5) destination, reported in Mpixel/s of sprite area. Whole-layer fill
// and copy are reported in Mpixel/s of the layer.
//
// Benchmarks are named group/contender; the zsprite contenders run at the best instruction set
// and again with the scalar kernels forced (suffix _scalar); above AVX2, the families are also
// drawn at AVX2 (suffix _avx2). Before anything is timed, every
// contender draws the same opaque hard-edged sprites and must give the pixels zsprite's 'X'
// blitter gives; the program stops if one does not.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allegro_peer.h"
#include "counting.h"
#include "families.h"
#include "sprites.h"
#include "text.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace {

using namespace peers;

// 800 x 600 gives 480,000 pixels. Snapshots have this length, so pixel (x, y) sits at y * 800 + x
// in them.
constexpr int kLayerPixels = kDestWidth * kDestHeight;
// 800 pixels of two bytes make 1600. pixman_fill and pixman_blt take the pitch in 32-bit words
// instead, hence the divisions by 4 further down.
constexpr int kDestPitch = kDestWidth * 2;  // bytes; every destination here has this pitch
constexpr uint16_t kZspriteKey = 0x001F;    // the colour that 'C' draws onto
constexpr uint16_t kFillColour = 0x5A5A;    // both bytes equal, so memset does the same work

// The sprite sets a contender can be given. `opaque` is the hard-edged set as an alpha
// picture of opacity 0 or 8: the alpha blitters draw it for the equal-work check.
enum SetId { kHard, kSoft, kRadial, kOpaque, kSetCount };

// The opaque set is derived from the hard sprites on the first call and kept in a static, so the
// returned reference stays valid for the rest of the run.
const std::vector<AlphaSprite>& alpha_set(SetId id) {
  static const std::vector<AlphaSprite> opaque = [] {
    std::vector<AlphaSprite> out;
    for (const auto& s : sprite_sets().hard)
      out.push_back(opaque_alpha_sprite(s, sprite_sets().palette565));
    return out;
  }();
  // An id other than kSoft or kRadial gets the opaque set, kHard included; the hard sprites
  // themselves are palette indices and come from sprite_sets().hard.
  return id == kSoft ? sprite_sets().soft : id == kRadial ? sprite_sets().radial : opaque;
}

// A destination seen as rows of 16-bit pixels, whatever library owns it.
using RowFn = std::function<uint16_t*(int y)>;

// A pure function of the position, so each library starts from the same picture and
// equal_work_check can compute it again without a destination. The product wraps modulo 2^32 and
// the top 16 bits are kept: (0, 0) gives 0, and (1, 0) gives 37 * 2654435761, which wraps to
// 3724842645 and yields 0xDE04.
uint16_t background_pixel(int x, int y) {
  return static_cast<uint16_t>((static_cast<uint32_t>(x * 37 + y * 91) * 2654435761u) >> 16);
}

// Asks for the pointer once per row, so the rows need not be adjacent in memory and the library's
// own pitch stays inside the RowFn.
void paint_background(const RowFn& row) {
  for (int y = 0; y < kDestHeight; ++y) {
    uint16_t* pixels = row(y);
    for (int x = 0; x < kDestWidth; ++x) pixels[x] = background_pixel(x, y);
  }
}

void paint_colour(const RowFn& row, uint16_t colour) {
  for (int y = 0; y < kDestHeight; ++y) {
    uint16_t* pixels = row(y);
    for (int x = 0; x < kDestWidth; ++x) pixels[x] = colour;
  }
}

// Copies row by row into a tightly packed buffer, which makes pictures from libraries with
// different pitches comparable index by index. The result is an independent copy and survives
// later drawing into the same destination.
std::vector<uint16_t> snapshot(const RowFn& row) {
  std::vector<uint16_t> pixels(kLayerPixels);
  for (int y = 0; y < kDestHeight; ++y)
    std::memcpy(&pixels[size_t(y) * kDestWidth], row(y), kDestPitch);
  return pixels;
}

// zsprite: sets built by the picture writer and loaded as a user loads them, drawn by draw_pic.
struct Zsprite {
  zsprite::TPalette16 palette{};
  // Picture n + 1 of a set is sprite n of its source. The array a is indexed by SetId; a[kHard]
  // stays null, because only the three alpha sets are encoded as 'A'.
  std::unique_ptr<zsprite::TPicSet> x, c, q, s, m, a[kSetCount];
  std::unique_ptr<zsprite::TLayer> dest = zsprite::create_layer(kDestWidth, kDestHeight);
  std::unique_ptr<zsprite::TLayer> copy_source = zsprite::create_layer(kDestWidth, kDestHeight);
  // window.rows holds pointers into this buffer, so it must keep its size once the constructor has
  // filled them in.
  std::vector<uint16_t> window_pixels = std::vector<uint16_t>(kLayerPixels);
  zsprite::TWin window;

  // Takes one encoded stream per sprite, in sprite order, and gives each the common sprite size. A
  // set that does not load ends the program inside load_set, so callers need no null check.
  static std::unique_ptr<zsprite::TPicSet> load(uint8_t type,
                                                const std::vector<std::vector<uint8_t>>& streams) {
    std::vector<zsprite::EncodedPicture> pics;
    for (const auto& stream : streams) pics.push_back({kSpriteSize, kSpriteSize, 0, 0, stream});
    return peers::load_set(type, pics);
  }

  Zsprite() {
    zsprite::rgb565 = true;  // before loading: the sets and the palette stay 5-6-5
    const auto& sets = sprite_sets();
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = sets.palette565[size_t(i)];
    std::vector<std::vector<uint8_t>> xs, qs, ss;
    for (const auto& sprite : sets.hard) {
      zsprite::IndexedPicture indexed{kSpriteSize, kSpriteSize, {}};
      zsprite::MaskPicture mask{kSpriteSize, kSpriteSize, {}};
      // One pass fills both forms, so 'S' and 'M' cover the same pixels that 'X' and 'Q' draw.
      for (uint8_t i : sprite) {
        // The sprites mark transparency with index 0, the picture writer's input with -1: 0
        // becomes -1, while 7 stays 7. The signed 16-bit type leaves room for 255 beside the
        // marker.
        indexed.index.push_back(i ? int16_t{i} : int16_t{-1});
        mask.inside.push_back(i != 0);
      }
      xs.push_back(zsprite::encode_x(indexed));
      qs.push_back(zsprite::encode_q(indexed));
      ss.push_back(zsprite::encode_s(mask));
    }
    x = load('X', xs);
    c = load('C', xs);  // 'C' and 'X' share their stream
    q = load('Q', qs);
    s = load('S', ss);
    m = load('M', ss);
    // kOpaque is encoded for the equal-work check only; the timed alpha contenders list kSoft and
    // kRadial.
    for (SetId id : {kSoft, kRadial, kOpaque}) {
      std::vector<std::vector<uint8_t>> as;
      for (const auto& sprite : alpha_set(id))
        as.push_back(
            zsprite::encode_a({kSpriteSize, kSpriteSize, sprite.colour565, sprite.eighths}));
      a[id] = load('A', as);
    }
    window.dx = kDestWidth;
    window.dy = kDestHeight;
    window.w = kDestWidth;
    window.h = kDestHeight;
    for (int y = 0; y < kDestHeight; ++y)
      window.rows.push_back(&window_pixels[size_t(y) * kDestWidth]);
    // The other libraries' copy sources get the same background, which is what lets the copy
    // results be compared although each library reads its own source.
    paint_background(row_of(copy_source.get()));
  }

  // The pitch is in bytes but data points to 16-bit pixels, hence the division by 2: with a pitch
  // of 1600, row 2 starts at pixel 1600. The lambda keeps a raw pointer, so the layer must outlive
  // it.
  static RowFn row_of(zsprite::TLayer* layer) {
    return [layer](int y) { return layer->data + size_t(y) * size_t(layer->pitch) / 2; };
  }
  RowFn dest_row() { return row_of(dest.get()); }
  // Callers count sprites from 0 and draw_pic counts pictures from 1, so sprite 0 is passed as
  // picture 1.
  void draw(const zsprite::TPicSet* set, int sprite, int x0, int y0) {
    zsprite::draw_pic(dest.get(), x0, y0, set, static_cast<uint16_t>(sprite + 1), &palette);
  }
};

// SDL2: surfaces need no video initialisation. Blits go through SDL_BlitSurface, as a user's do.
struct Sdl {
  // Created by the member initialisers, before the constructor body runs; the constructor checks
  // both surfaces before anything uses them.
  SDL_Surface* dest =
      SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* copy_source =
      SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 16, SDL_PIXELFORMAT_RGB565);
  // Each vector follows the order of its sprite set, so sprite n is element n. argb and argb_rle
  // are indexed by SetId and have nothing under kHard.
  std::vector<SDL_Surface*> index8, rgb565_rle, argb[kSetCount], argb_rle[kSetCount];

  // Hands the surface back so that it can wrap a creation call. A null surface ends the program
  // with SDL's message, so the code after it can use the pointer directly.
  static SDL_Surface* checked(SDL_Surface* s) {
    if (!s) {
      std::fprintf(stderr, "peers_bench: SDL: %s\n", SDL_GetError());
      std::exit(1);
    }
    return s;
  }

  // No RLE: SDL encodes runs only for blits that need no format conversion, so an 8-bit source
  // onto a 16-bit destination is always drawn pixel by pixel.
  static SDL_Surface* make_index8(const IndexedSprite& sprite) {
    SDL_Surface* s = checked(
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 8, SDL_PIXELFORMAT_INDEX8));
    SDL_Color colours[256];
    // SDL palettes hold 8 bits per channel, so the 5-6-5 colours are widened here and narrowed
    // again by the blit. The equal-work check compares the result with the original 5-6-5 values.
    for (int i = 0; i < 256; ++i) {
      uint16_t c = sprite_sets().palette565[size_t(i)];
      colours[i] = {red8(c), green8(c), blue8(c), 255};
    }
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    // Copied by rows because SDL chooses the pitch and may pad a row beyond the sprite's width.
    for (int y = 0; y < kSpriteSize; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &sprite[size_t(y) * kSpriteSize],
                  kSpriteSize);
    // Index 0 is the transparent one; without the key its palette colour would be drawn as a solid
    // square around the sprite.
    SDL_SetColorKey(s, SDL_TRUE, 0);
    return s;
  }

  // Looks the palette up in advance, so the timed blit does no colour conversion. Index 0 becomes
  // kKey565; a visible pixel whose palette colour equalled that key would turn transparent too.
  static SDL_Surface* make_rgb565_key(const IndexedSprite& sprite) {
    SDL_Surface* s = checked(
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 16, SDL_PIXELFORMAT_RGB565));
    for (int y = 0; y < kSpriteSize; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < kSpriteSize; ++x) {
        uint8_t i = sprite[size_t(y) * kSpriteSize + size_t(x)];
        row[x] = i ? sprite_sets().palette565[i] : kKey565;
      }
    }
    SDL_SetColorKey(s, SDL_TRUE, kKey565);
    // This only requests run-length encoding. The constructor triggers it with a first blit and
    // looks at the flag afterwards.
    SDL_SetSurfaceRLE(s, 1);
    return s;
  }

  // Colours stay straight, not multiplied by alpha, because SDL_BLENDMODE_BLEND does that
  // multiplication itself. The pixman sprites need the opposite.
  static SDL_Surface* make_argb(const AlphaSprite& sprite, bool rle) {
    SDL_Surface* s = checked(
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < kSpriteSize; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < kSpriteSize; ++x) {
        size_t k = size_t(y) * kSpriteSize + size_t(x);
        uint16_t c = sprite.colour565[k];
        // Packs alpha, red, green and blue from the top byte down: 128, 16, 32, 48 gives
        // 0x80102030. Alpha is widened to unsigned 32 bits before the shift, since shifting a
        // promoted int by 24 could reach its sign bit.
        row[x] = uint32_t{alpha8(sprite.eighths[k])} << 24 | uint32_t{red8(c)} << 16 |
                 uint32_t{green8(c)} << 8 | blue8(c);
      }
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(s, rle ? 1 : 0);
    return s;
  }

  Sdl() {
    checked(dest);
    checked(copy_source);
    for (const auto& sprite : sprite_sets().hard) {
      index8.push_back(make_index8(sprite));
      rgb565_rle.push_back(make_rgb565_key(sprite));
    }
    for (SetId id : {kSoft, kRadial, kOpaque})
      for (const auto& sprite : alpha_set(id)) {
        argb[id].push_back(make_argb(sprite, false));
        argb_rle[id].push_back(make_argb(sprite, true));
      }
    paint_background(row_of(copy_source));
    // SDL encodes runs at a surface's first blit onto a destination format: do it here, not
    // in the first timed iteration, and make sure it happened.
    std::vector<SDL_Surface*> run_length = rgb565_rle;
    for (SetId id : {kSoft, kRadial, kOpaque})
      run_length.insert(run_length.end(), argb_rle[id].begin(), argb_rle[id].end());
    // These blits leave sprites in the corner of dest. That does not matter later, because the
    // checks and sprite timings repaint the destination before they draw.
    for (SDL_Surface* s : run_length) {
      blit(s, 0, 0);
      // A refusal is only noted: the blit still draws the right pixels, but its timing then does
      // not describe run-length drawing.
      if (!(s->flags & SDL_RLEACCEL)) std::printf("note: SDL2 declined to RLE-encode a sprite\n");
    }
  }

  // SDL's pitch is in bytes, so the row offset is added to a byte pointer before the cast to
  // 16-bit pixels. The surface's pixel pointer is read at each call.
  static RowFn row_of(SDL_Surface* s) {
    return [s](int y) {
      return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    };
  }
  RowFn dest_row() { return row_of(dest); }
  void blit(SDL_Surface* sprite, int x, int y) {
    // SDL takes only x and y from this rectangle and writes the clipped result back into it, so
    // each blit needs a fresh one.
    SDL_Rect at{x, y, kSpriteSize, kSpriteSize};
    SDL_BlitSurface(sprite, nullptr, dest, &at);
  }
};

// pixman: premultiplied a8r8g8b8 sprites composited OVER an r5g6b5 image.
struct Pixman {
  // Must be declared before dest: members are initialised in declaration order, and the pixman
  // image wraps this memory without owning a copy. Resizing the vector would leave the image
  // pointing at freed memory.
  std::vector<uint16_t> dest_pixels = std::vector<uint16_t>(kLayerPixels);
  std::vector<uint16_t> copy_source = std::vector<uint16_t>(kLayerPixels);
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_r5g6b5, kDestWidth, kDestHeight,
                               reinterpret_cast<uint32_t*>(dest_pixels.data()), kDestPitch);
  // Backing store for the images in argb, which refer to these pixels; the two must live equally
  // long.
  std::vector<std::vector<uint32_t>> argb_pixels[kSetCount];
  std::vector<pixman_image_t*> argb[kSetCount];
  std::vector<std::vector<uint8_t>> mask_pixels;
  std::vector<pixman_image_t*> masks;
  pixman_image_t* shadow = nullptr;

  Pixman() {
    for (SetId id : {kSoft, kRadial, kOpaque})
      for (const auto& sprite : alpha_set(id)) {
        // Growing the outer vector moves the inner ones but leaves their buffers in place, so
        // images created earlier keep valid pixel pointers.
        auto& pixels = argb_pixels[id].emplace_back(kSpritePixels);
        for (size_t k = 0; k < pixels.size(); ++k) {
          uint32_t a = alpha8(sprite.eighths[k]);
          uint16_t c = sprite.colour565[k];
          // OVER expects colours already multiplied by alpha. Adding 127 before dividing by 255
          // rounds to the nearest value: 200 at alpha 128 is 25727 / 255 = 100, alpha 255 keeps
          // 200, and alpha 0 gives 0.
          auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
          pixels[k] = a << 24 | pre(red8(c)) << 16 | pre(green8(c)) << 8 | pre(blue8(c));
        }
        argb[id].push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize,
                                                    pixels.data(), kSpriteSize * 4));
      }
    for (const auto& sprite : sprite_sets().hard) {
      auto& pixels = mask_pixels.emplace_back(kSpritePixels);
      for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = sprite[k] ? 0xFF : 0;
      // The last argument is the row length in bytes, one per mask pixel. pixman requires a
      // multiple of 4, which a sprite width of 100 satisfies.
      masks.push_back(pixman_image_create_bits(PIXMAN_a8, kSpriteSize, kSpriteSize,
                                               reinterpret_cast<uint32_t*>(pixels.data()),
                                               kSpriteSize));
    }
    // pixman_color_t has 16-bit channels, so alpha 0x4000 of 0xFFFF is about a quarter: OVER with
    // this source keeps about three quarters of the destination's brightness wherever the mask is
    // set.
    pixman_color_t quarter_black{0, 0, 0, 0x4000};
    shadow = pixman_image_create_solid_fill(&quarter_black);
    // Also the source of the plain memcpy contender, which is the reference for the copy group.
    paint_background([this](int y) { return &copy_source[size_t(y) * kDestWidth]; });
  }

  RowFn dest_row() {
    return [this](int y) { return &dest_pixels[size_t(y) * kDestWidth]; };
  }
  void over(pixman_image_t* source, pixman_image_t* mask, int x, int y) {
    // A null mask leaves the source's own alpha to decide; with a mask, the source is weighted by
    // it pixel by pixel. The four zeros are the source and mask origins.
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, dest, 0, 0, 0, 0, x, y, kSpriteSize,
                             kSpriteSize);
  }
};

// Allegro 4: 8-bit sprites drawn through the palette, and 16-bit RLE sprites keyed on 0xF81F.
struct Allegro {
  // These initialisers already call into Allegro, so main starts the library before it constructs
  // this object.
  BITMAP* dest = allegro::create_bitmap16(kDestWidth, kDestHeight);
  BITMAP* copy_source = allegro::create_bitmap16(kDestWidth, kDestHeight);
  std::vector<BITMAP*> sprite8;
  std::vector<RLE_SPRITE*> rle16;

  Allegro() {
    for (const auto& sprite : sprite_sets().hard) {
      BITMAP* b8 = allegro::create_bitmap8(kSpriteSize, kSpriteSize);
      BITMAP* b16 = allegro::create_bitmap16(kSpriteSize, kSpriteSize);
      for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
          uint8_t i = sprite[size_t(y) * kSpriteSize + size_t(x)];
          // The 8-bit bitmap keeps the index, where 0 is Allegro's transparent value. The 16-bit
          // one gets the looked-up colour, with kKey565 for transparency, and is then converted to
          // runs.
          allegro::row8(b8, y)[x] = i;
          allegro::row16(b16, y)[x] = i ? sprite_sets().palette565[i] : kKey565;
        }
      sprite8.push_back(b8);
      rle16.push_back(allegro::make_rle_sprite(b16));
    }
    paint_background([this](int y) { return allegro::row16(copy_source, y); });
  }

  RowFn dest_row() {
    return [this](int y) { return allegro::row16(dest, y); };
  }
};

// One way of drawing sprites: its destination and how it draws sprite n of a set at (x, y).
struct SpriteContender {
  // main fills these structs by position, so the order of the fields matters, above all that of
  // the three flags at the end: a bare `true, false, false` means zsprite, not onto_key, not
  // equal_to_x.
  std::string group, name;
  RowFn dest;
  std::function<void(SetId, int sprite, int x, int y)> draw;
  // Must not be empty: the equal-work check reads the first entry to choose between the hard and
  // the opaque sprites.
  std::vector<SetId> sets;  // which sets it is timed on (the group is suffixed)
  bool zsprite = false;     // also timed with the scalar kernels forced
  bool onto_key = false;    // 'C': the destination is the key colour at each start
  bool equal_to_x = true;   // takes part in the equal-work check
};

// One whole-layer operation (fill or copy).
struct LayerContender {
  std::string group, name;
  RowFn dest;
  // Has to write the whole destination, because the timing loop does not repaint between runs.
  std::function<void()> run;
  bool zsprite = false;
};

// Becomes part of the benchmark's name, as in palette_hard/zsprite_X, so changing a string changes
// what a name filter matches.
const char* set_suffix(SetId id) {
  switch (id) {
    case kHard: return "hard";
    case kSoft: return "soft_edge";
    case kRadial: return "radial";
    default: return "opaque";
  }
}

// Returns the index of the first unequal pixel, or -1 when there is none. The loop runs over the
// length of a, so b must be at least as long; snapshots share one length.
int first_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return static_cast<int>(k);
  return -1;
}

// Returns true when the pictures agree and prints nothing then. Otherwise the index is turned back
// into a position: k = 1605 is x = 1605 % 800 = 5, y = 1605 / 800 = 2.
bool report_difference(const std::string& what, const std::string& reference,
                       const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
  int k = first_difference(got, want);
  if (k < 0) return true;
  size_t differing = 0;
  for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
  std::fprintf(
      stderr,
      "peers_bench: equal-work check FAILED: %s differs from %s at (%d, %d): 0x%04x instead "
      "of 0x%04x (%zu pixels differ)\n",
      what.c_str(), reference.c_str(), k % kDestWidth, k / kDestWidth, got[size_t(k)],
      want[size_t(k)], differing);
  return false;
}

// Two of the three sprites overlap, so transparency over drawn pixels is compared too; not
// for 'C', which draws only onto the key colour and so never over a drawn sprite.
constexpr Position kCheckDraws[] = {{13, 17}, {61, 44}, {700, 500}};
// Sprites are 100 wide, so the first covers x 13 to 112: one at 61 overlaps it and one at 261 does
// not. The third ends exactly at (799, 599), so nothing is clipped.
constexpr Position kCheckDrawsApart[] = {{13, 17}, {261, 44}, {700, 500}};

// Repaints, draws sprites 0, 1 and 2 of the set and copies the result out. Contenders of one
// library share a destination, so the snapshot has to be taken before the next scene is drawn.
// Each set needs at least three sprites.
std::vector<uint16_t> draw_check_scene(const SpriteContender& c, SetId set) {
  if (c.onto_key)
    paint_colour(c.dest, kZspriteKey);
  else
    paint_background(c.dest);
  const Position* at = c.onto_key ? kCheckDrawsApart : kCheckDraws;
  for (int n = 0; n < 3; ++n) c.draw(set, n, at[n].x, at[n].y);
  return snapshot(c.dest);
}

bool equal_work_check(const std::vector<SpriteContender>& sprites,
                      const std::vector<LayerContender>& layers) {
  const SpriteContender& x = sprites.front();  // zsprite 'X' is registered first
  bool ok = true;
  // 'C' draws only onto the key colour, so its reference is 'X' drawn onto the key colour.
  SpriteContender x_on_key = x;
  // The copy draws with the same function into the same layer; the flag alone switches the
  // background and the positions to those 'C' gets.
  x_on_key.onto_key = true;
  const std::vector<uint16_t> want = draw_check_scene(x, kHard);
  const std::vector<uint16_t> want_on_key = draw_check_scene(x_on_key, kHard);
  std::vector<uint16_t> background(kLayerPixels);
  for (int k = 0; k < kLayerPixels; ++k)
    background[size_t(k)] = background_pixel(k % kDestWidth, k / kDestWidth);
  // Without this, the comparison could succeed with empty scenes on both sides.
  if (want == background) {
    std::fprintf(stderr, "peers_bench: equal-work check FAILED: zsprite 'X' drew nothing\n");
    return false;
  }
  int compared = 0;
  for (const auto& c : sprites) {
    // Leaves out the shadow and mask contenders, which produce different pixels by design, and 'X'
    // itself, recognised by its address in the vector.
    if (!c.equal_to_x || &c == &x) continue;
    // Contenders timed on soft or radial sprites cannot draw palette indices, so they get the same
    // hard-edged shapes as alpha pictures.
    SetId set = c.sets.front() == kHard ? kHard : kOpaque;
    // `&=` evaluates its right side even when ok is already false, so one run reports each
    // contender that differs instead of stopping at the first.
    ok &= report_difference(c.name, "zsprite 'X'", draw_check_scene(c, set),
                            c.onto_key ? want_on_key : want);
    ++compared;
  }
  // Fills and copies: every contender must leave what memset / memcpy leave.
  for (const auto& group : {"fill", "copy"}) {
    // Each group needs its memset or memcpy entry in layers, as this pointer is used without a
    // check once the loop ends.
    const LayerContender* reference = nullptr;
    for (const auto& c : layers)
      if (c.group == group && (c.name == "memset" || c.name == "memcpy")) reference = &c;
    // Clearing to 0 first makes a pixel the operation missed stand out, rather than pass thanks to
    // what an earlier operation left there.
    paint_colour(reference->dest, 0);
    reference->run();
    const std::vector<uint16_t> expected = snapshot(reference->dest);
    for (const auto& c : layers) {
      if (c.group != group || &c == reference) continue;
      paint_colour(c.dest, 0);
      c.run();
      ok &= report_difference(c.group + "/" + c.name, reference->name, snapshot(c.dest), expected);
      ++compared;
    }
  }
  if (ok)
    std::printf("equal-work check: %d contenders give the same pixels as their reference\n",
                compared);
  return ok;
}

void count_pixels(benchmark::State& state, double pixels_per_iteration) {
  // kIsRate divides the total by the measured time. With 1000 sprites of 10,000 pixels an
  // iteration adds 10 to the counter, so 100 iterations in 2 seconds show as 500 Mpix/s.
  // Transparent pixels are counted too.
  state.counters["Mpix/s"] = benchmark::Counter(
      double(state.iterations()) * pixels_per_iteration / 1e6, benchmark::Counter::kIsRate);
  counting::report_pixels(state, pixels_per_iteration);
}

void time_sprites(benchmark::State& state, const SpriteContender& c, SetId set, bool scalar) {
  std::unique_ptr<zsprite::ScopedSimdLevel> level;
  // The object lives until the function returns, so the scalar level covers the whole timing loop.
  // Without it the pointer stays null and the current level applies.
  if (scalar) level = std::make_unique<zsprite::ScopedSimdLevel>(zsprite::SimdLevel::scalar);
  const auto& positions = sprite_sets().positions;
  // Painted once, outside the loop: later iterations draw over the sprites of earlier ones.
  paint_background(c.dest);
  for (auto _ : state) {
    if (c.onto_key) {
      // 'C' replaces the key colour it draws onto, so a second iteration would find little left to
      // draw. The repaint is kept out of the measured time.
      state.PauseTiming();
      paint_colour(c.dest, kZspriteKey);
      state.ResumeTiming();
    }
    // Sprites are taken in turn and positions in order, so each contender does the same draws in
    // the same sequence.
    for (int n = 0; n < kDraws; ++n)
      c.draw(set, n % kSpritesPerSet, positions[size_t(n)].x, positions[size_t(n)].y);
    // Makes the compiler treat the pixels as read, so it cannot drop writes that the next
    // iteration overwrites.
    benchmark::ClobberMemory();
  }
  count_pixels(state, double(kDraws) * kSpritePixels);
}

void time_layer(benchmark::State& state, const LayerContender& c, bool scalar) {
  std::unique_ptr<zsprite::ScopedSimdLevel> level;
  if (scalar) level = std::make_unique<zsprite::ScopedSimdLevel>(zsprite::SimdLevel::scalar);
  for (auto _ : state) {
    c.run();
    benchmark::ClobberMemory();
  }
  count_pixels(state, kLayerPixels);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before benchmark::Initialize and the argument check after it, which ends the
  // program on an option the benchmark library does not know.
  counting::take_count_option(&argc, argv);
  const auto& sets = sprite_sets();
  const char* why = "";
  if (!allegro::start(sets.palette565, &why)) {
    std::fprintf(stderr, "peers_bench: Allegro: %s\n", why);
    return 1;
  }
  // Static, so the captureless lambdas in the tables below can use them, and constructed in this
  // order when control arrives here. Zsprite comes first and selects the 5-6-5 mode, which the
  // layers and sets created later rely on.
  static Zsprite z;
  static Sdl sdl;
  static Pixman px;
  static Allegro al;

  // Byte-addressed destinations of 'M' and its memset peer: 800 bytes used of each 1600-byte row.
  static std::unique_ptr<zsprite::TLayer> mask_layer =
      zsprite::create_layer(kDestWidth, kDestHeight);
  static std::vector<uint8_t> memset_bytes(size_t(kDestPitch) * kDestHeight);

  const std::vector<SetId> hard{kHard}, alpha{kSoft, kRadial};
  // zsprite_X must stay first, as the check takes the front entry as its reference. The registered
  // benchmarks keep references to the elements, so the vector must not change after registration
  // and has to live until the run ends.
  std::vector<SpriteContender> sprites = {
      {"palette", "zsprite_X", z.dest_row(),
       [](SetId, int n, int x, int y) { z.draw(z.x.get(), n, x, y); }, hard, true},
      {"palette", "zsprite_C", z.dest_row(),
       [](SetId, int n, int x, int y) { z.draw(z.c.get(), n, x, y); }, hard, true, true},
      {"palette", "zsprite_Q", z.dest_row(),
       [](SetId, int n, int x, int y) { z.draw(z.q.get(), n, x, y); }, hard, true},
      {"palette", "sdl2_index8_colorkey", sdl.dest_row(),
       [](SetId, int n, int x, int y) { sdl.blit(sdl.index8[size_t(n)], x, y); }, hard},
      {"palette", "allegro_draw_sprite_8to16", al.dest_row(),
       [](SetId, int n, int x, int y) {
         allegro::draw_sprite(al.dest, al.sprite8[size_t(n)], x, y);
       },
       hard},
      {"palette", "ceiling_sdl2_rgb565_colorkey_rle", sdl.dest_row(),
       [](SetId, int n, int x, int y) { sdl.blit(sdl.rgb565_rle[size_t(n)], x, y); }, hard},
      {"palette", "ceiling_allegro_draw_rle_sprite16", al.dest_row(),
       [](SetId, int n, int x, int y) {
         allegro::draw_rle_sprite(al.dest, al.rle16[size_t(n)], x, y);
       },
       hard},
      {"alpha", "zsprite_A", z.dest_row(),
       [](SetId s, int n, int x, int y) { z.draw(z.a[s].get(), n, x, y); }, alpha, true},
      {"alpha", "sdl2_argb8888_blend", sdl.dest_row(),
       [](SetId s, int n, int x, int y) { sdl.blit(sdl.argb[s][size_t(n)], x, y); }, alpha},
      {"alpha", "sdl2_argb8888_blend_rle", sdl.dest_row(),
       [](SetId s, int n, int x, int y) { sdl.blit(sdl.argb_rle[s][size_t(n)], x, y); }, alpha},
      {"alpha", "pixman_over_8888_0565", px.dest_row(),
       [](SetId s, int n, int x, int y) { px.over(px.argb[s][size_t(n)], nullptr, x, y); }, alpha},
      {"shadow", "zsprite_S", z.dest_row(),
       [](SetId, int n, int x, int y) { z.draw(z.s.get(), n, x, y); }, hard, true, false, false},
      {"shadow", "pixman_over_solid_a8_mask", px.dest_row(),
       [](SetId, int n, int x, int y) { px.over(px.shadow, px.masks[size_t(n)], x, y); }, hard,
       false, false, false},
      {"mask", "zsprite_M", Zsprite::row_of(mask_layer.get()),
       [](SetId, int n, int x, int y) {
         // Goes to zsprite::draw_pic directly because the target is mask_layer, not z.dest, and no
         // palette is passed.
         zsprite::draw_pic(mask_layer.get(), x, y, z.m.get(), uint16_t(n + 1), nullptr);
       },
       hard, true, false, false},
      {"mask", "memset",
       [](int y) { return reinterpret_cast<uint16_t*>(&memset_bytes[size_t(y) * kDestPitch]); },
       [](SetId, int, int x, int y) {
         // Here x is a byte offset, not a pixel offset: the first row of a sprite at (700, 500)
         // starts at byte 500 * 1600 + 700 = 800,700. The full square is filled, transparent
         // pixels included.
         for (int r = 0; r < kSpriteSize; ++r)
           std::memset(&memset_bytes[size_t(y + r) * kDestPitch + size_t(x)], 0xFF, kSpriteSize);
       },
       hard, false, false, false},
  };

  // Shared by the memset fill and the memcpy copy, which is why the check takes a snapshot of one
  // before it runs the other.
  static std::vector<uint16_t> memcpy_dest(kLayerPixels);
  const RowFn memcpy_row = [](int y) { return &memcpy_dest[size_t(y) * kDestWidth]; };
  const RowFn window_row = [](int y) { return z.window.rows[size_t(y)]; };
  // As with the sprites, the benchmarks refer to these elements, so the vector must stay unchanged
  // once they are registered.
  std::vector<LayerContender> layers = {
      {"fill", "zsprite_clear_layer", z.dest_row(),
       [] { zsprite::clear_layer(z.dest.get(), kFillColour); }, true},
      {"fill", "memset", memcpy_row,
       [] { std::memset(memcpy_dest.data(), kFillColour & 0xFF, kLayerPixels * 2); }},
      {"fill", "pixman_fill", px.dest_row(),
       [] {
         // The stride is in 32-bit words, 1600 / 4 = 400, and 16 is the bits per pixel.
         pixman_fill(reinterpret_cast<uint32_t*>(px.dest_pixels.data()), kDestPitch / 4, 16, 0, 0,
                     kDestWidth, kDestHeight, kFillColour);
       }},
      {"fill", "sdl2_fillrect", sdl.dest_row(),
       [] { SDL_FillRect(sdl.dest, nullptr, kFillColour); }},
      {"fill", "allegro_clear_to_color", al.dest_row(),
       [] { allegro::clear_to_color(al.dest, kFillColour); }},
      {"copy", "zsprite_paste_layer2win", window_row,
       [] { zsprite::paste_layer2win(z.copy_source.get(), &z.window); }, true},
      {"copy", "memcpy", memcpy_row,
       [] { std::memcpy(memcpy_dest.data(), px.copy_source.data(), kLayerPixels * 2); }},
      {"copy", "pixman_blt", px.dest_row(),
       [] {
         // Both strides are again 400 words and both depths 16 bits; the four zeros are the source
         // and destination origins.
         pixman_blt(reinterpret_cast<uint32_t*>(px.copy_source.data()),
                    reinterpret_cast<uint32_t*>(px.dest_pixels.data()), kDestPitch / 4,
                    kDestPitch / 4, 16, 16, 0, 0, 0, 0, kDestWidth, kDestHeight);
       }},
      {"copy", "sdl2_blitsurface", sdl.dest_row(),
       [] { SDL_BlitSurface(sdl.copy_source, nullptr, sdl.dest, nullptr); }},
      {"copy", "allegro_blit", al.dest_row(), [] { allegro::blit(al.copy_source, al.dest); }},
  };

  std::printf(
      "sprites: %d per set, %dx%d; transparent: hard %.0f%%, soft-edge %.0f%%, radial %.0f%%\n",
      kSpritesPerSet, kSpriteSize, kSpriteSize, 100 * transparent_share(sets.hard),
      100 * transparent_share(sets.soft), 100 * transparent_share(sets.radial));
  std::printf("zsprite kernels: %s (this processor's best: %s); SDL %d.%d.%d, pixman %s, "
              "Allegro 4\n",
              zsprite::simd_level_name(zsprite::simd_level()),
              zsprite::simd_level_name(zsprite::detected_simd_level()), SDL_MAJOR_VERSION,
              SDL_MINOR_VERSION, SDL_PATCHLEVEL, pixman_version_string());
  // Comes before any registration, so a mismatch ends the program with status 1 and no timings are
  // printed.
  if (!equal_work_check(sprites, layers)) return 1;

  for (const auto& c : sprites)
    for (SetId set : c.sets)
      for (bool scalar : {false, true}) {
        if (scalar && !c.zsprite) continue;
        std::string name =
            c.group + "_" + set_suffix(set) + "/" + c.name + (scalar ? "_scalar" : "");
        // c is itself a reference, so capturing it by reference binds to the vector's element,
        // which outlives the loop. set and scalar are loop variables and must be captured by
        // value, since the benchmark runs long after the loop.
        counting::add(name, [&c, set, scalar](benchmark::State& s) {
          time_sprites(s, c, set, scalar);
        });
      }
  for (const auto& c : layers)
    for (bool scalar : {false, true}) {
      if (scalar && !c.zsprite) continue;
      std::string name = c.group + "_800x600/" + c.name + (scalar ? "_scalar" : "");
      counting::add(name, [&c, scalar](benchmark::State& s) { time_layer(s, c, scalar); });
    }
  // Needs the 5-6-5 mode that constructing z has set, and must precede benchmark::Initialize.
  peers::register_family_benchmarks(sets.palette565);
  peers::register_transformed_benchmarks(sets.palette565);
  peers::register_shape_benchmarks();
  if (!peers::register_text_benchmarks()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The lambdas run here, while the two vectors and the static library objects they use still
  // exist.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
