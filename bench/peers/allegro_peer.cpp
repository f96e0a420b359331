/*
 * Starts Allegro on memory bitmaps alone and passes plain calls on to its drawing functions.
 * start() must succeed before the rest is used: it fixes the 16-bit pixel layout, then loads the
 * palette that 8-bit sprites are looked up in while drawn. The blender and the drawing mode are
 * global state in Allegro, so the translucent and lit draws set what they need on each call.
 */
#include "allegro_peer.h"

#include <cerrno>
#include <cstdlib>

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

namespace peers::allegro {

bool start(const std::array<uint16_t, 256>& palette565, const char** why) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    *why = "install_allegro(SYSTEM_NONE) failed";
    return false;
  }
  // Has to precede set_palette, which fills palette_color[] for the current depth; at 8 bits the
  // entries would be plain indices.
  set_color_depth(16);
  // Without a graphics driver nothing sets the pixel layout and makecol16 packs blue on top;
  // a driver for a 5-6-5 screen would set red on top, as zsprite's 5-6-5 mode has it.
  _rgb_r_shift_16 = 11;
  _rgb_g_shift_16 = 5;
  _rgb_b_shift_16 = 0;
  // Allegro palettes hold 6-bit channels; doubling the 5-bit ones makes makecol16 give back
  // exactly the 5-6-5 colour, so palette_color[] equals palette565 entry for entry.
  PALETTE palette;
  for (int i = 0; i < 256; ++i) {
    uint16_t c = palette565[static_cast<size_t>(i)];
    // Green already has 6 bits and is not doubled: 0x8410 holds 16, 32, 16 and becomes 32, 32, 32.
    palette[i].r = static_cast<unsigned char>((c >> 11) * 2);
    palette[i].g = static_cast<unsigned char>((c >> 5) & 63);
    palette[i].b = static_cast<unsigned char>((c & 31) * 2);
    palette[i].filler = 0;
  }
  set_palette(palette);
  for (int i = 0; i < 256; ++i) {
    // Compares the finished table, so a wrong shift or a rounding loss stops the start instead of
    // giving wrong colours.
    if (palette_color[i] != palette565[static_cast<size_t>(i)]) {
      *why = "palette_color[] does not reproduce the 5-6-5 palette";
      return false;
    }
  }
  return true;
}

// The _ex form takes the depth from its argument, so 8-bit bitmaps can be made while the global
// depth is 16.
BITMAP* create_bitmap16(int width, int height) { return create_bitmap_ex(16, width, height); }
BITMAP* create_bitmap8(int width, int height) { return create_bitmap_ex(8, width, height); }
uint16_t* row16(BITMAP* bitmap, int y) { return reinterpret_cast<uint16_t*>(bitmap->line[y]); }
uint8_t* row8(BITMAP* bitmap, int y) { return bitmap->line[y]; }
RLE_SPRITE* make_rle_sprite(BITMAP* bitmap16) { return get_rle_sprite(bitmap16); }

// The leading :: picks Allegro's function; without it the wrapper would call itself without end.
void draw_sprite(BITMAP* dest, BITMAP* sprite, int x, int y) { ::draw_sprite(dest, sprite, x, y); }
void draw_rle_sprite(BITMAP* dest, RLE_SPRITE* sprite, int x, int y) {
  ::draw_rle_sprite(dest, sprite, x, y);
}
void clear_to_color(BITMAP* bitmap, uint16_t colour) { ::clear_to_color(bitmap, colour); }
void draw_sprite_flipped(BITMAP* dest, BITMAP* sprite16, int x, int y, Flip flip) {
  switch (flip) {
    case Flip::x: ::draw_sprite_h_flip(dest, sprite16, x, y); break;
    case Flip::y: ::draw_sprite_v_flip(dest, sprite16, x, y); break;
    case Flip::xy: ::draw_sprite_vh_flip(dest, sprite16, x, y); break;
  }
}
void stretch_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int w, int h) {
  ::stretch_sprite(dest, sprite16, x, y, w, h);
}
// The minus sign turns counter-clockwise degrees into Allegro's clockwise units: 90 becomes -64, a
// quarter turn. Both values go over as 16.16 fixed point.
void pivot_scaled_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int cx, int cy,
                         double degrees, double scale) {
  // Allegro's angles: 256 a full turn, clockwise on screen.
  ::pivot_scaled_sprite(dest, sprite16, x, y, cx, cy, ftofix(-degrees * 256.0 / 360.0),
                        ftofix(scale));
}
void draw_trans_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int opacity) {
  set_trans_blender(0, 0, 0, opacity);
  ::draw_trans_sprite(dest, sprite16, x, y);
}
void draw_lit_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int r, int g, int b, int level) {
  // Here the blender supplies the target colour and level the strength, so its alpha stays 0.
  set_trans_blender(r, g, b, 0);
  ::draw_lit_sprite(dest, sprite16, x, y, level);
}
void blit(BITMAP* source, BITMAP* dest) { ::blit(source, dest, 0, 0, 0, 0, source->w, source->h); }
void rectfill(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour) {
  ::rectfill(dest, x1, y1, x2, y2, colour);
}
void rectfill_trans(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour, int opacity) {
  set_trans_blender(0, 0, 0, opacity);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  ::rectfill(dest, x1, y1, x2, y2, colour);
  // Without this, later rectfill and line calls would blend too.
  solid_mode();
}
void line(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour) {
  ::line(dest, x1, y1, x2, y2, colour);
}
void textout(BITMAP* dest, const char* text, int x, int y, uint16_t colour) {
  ::textout_ex(dest, font, text, x, y, colour, -1);
}

}  // namespace peers::allegro
