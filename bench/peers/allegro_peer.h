#pragma once
// Allegro 4 behind a narrow interface: <allegro.h> defines names (BITMAP, fixed, clear, ...)
// that must not meet the rest of the program, so only allegro_peer.cpp includes it.
#include <array>
#include <cstdint>

struct BITMAP;
struct RLE_SPRITE;

namespace peers::allegro {

// Starts Allegro without a display, in 16-bit colour (5-6-5), with palette565 as the palette
// that 8-bit sprites are drawn through. False if Allegro refuses; *why tells what failed.
bool start(const std::array<uint16_t, 256>& palette565, const char** why);

BITMAP* create_bitmap16(int width, int height);
BITMAP* create_bitmap8(int width, int height);
uint16_t* row16(BITMAP* bitmap, int y);
uint8_t* row8(BITMAP* bitmap, int y);
// The 16-bit bitmap's pixels as an RLE sprite (pixels of kKey565 are transparent).
RLE_SPRITE* make_rle_sprite(BITMAP* bitmap16);

void draw_sprite(BITMAP* dest, BITMAP* sprite, int x, int y);  // 8-bit sprites through the palette
void draw_rle_sprite(BITMAP* dest, RLE_SPRITE* sprite, int x, int y);
void clear_to_color(BITMAP* bitmap, uint16_t colour);

// Transformed draws of 16-bit sprites (pixels of kKey565 are transparent).
enum class Flip { x, y, xy };
void draw_sprite_flipped(BITMAP* dest, BITMAP* sprite16, int x, int y, Flip flip);
void stretch_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int w, int h);
// The sprite's point (cx, cy) at (x, y), turned counter-clockwise on screen and scaled.
void pivot_scaled_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int cx, int cy,
                         double degrees, double scale);
// draw_trans_sprite with the trans blender at opacity 0..255.
void draw_trans_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int opacity);
// draw_lit_sprite: each pixel moved towards colour (r, g, b) by level / 255.
void draw_lit_sprite(BITMAP* dest, BITMAP* sprite16, int x, int y, int r, int g, int b, int level);
void blit(BITMAP* source, BITMAP* dest);  // the whole source at (0, 0)

// Shapes in 16-bit colour, corners inclusive as Allegro takes them.
void rectfill(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour);
// rectfill in the trans drawing mode, the trans blender at opacity 0..255.
void rectfill_trans(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour, int opacity);
void line(BITMAP* dest, int x1, int y1, int x2, int y2, uint16_t colour);
// textout_ex with Allegro's built-in 8x8 font, its top-left corner at (x, y), no background.
void textout(BITMAP* dest, const char* text, int x, int y, uint16_t colour);

}  // namespace peers::allegro
