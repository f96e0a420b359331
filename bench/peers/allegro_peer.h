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
void blit(BITMAP* source, BITMAP* dest);  // the whole source at (0, 0)

}  // namespace peers::allegro
