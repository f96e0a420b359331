#pragma once
// Transformed draws: a picture drawn flipped, scaled, rotated or sheared, cut to a source
// rectangle, at an opacity and with its colours modulated, in one call.
//
// The matrix is the inverse map, from the destination to the picture, in 16.16 fixed point.
// Destination pixel (X, Y) of the layer's clip window takes picture pixel (i, j):
//   u = 2(X - x) + 1,  v = 2(Y - y) + 1          twice the pixel centre's offset from (x, y)
//   i = floor((xx*u + xy*v) / 131072) - ox,  j = floor((yx*u + yy*v) / 131072) - oy
// ('M' pictures: ox = oy = 0, as draw_pic places them), computed exactly. When (i, j) lies in
// the picture and in the source rectangle the pixel gets what draw_pic does at (i, j);
// otherwise it is left as it is. The identity matrix places the picture as draw_pic does.
#include <cstdint>

#include "zsprite/export.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// The inverse map, destination -> picture, 16.16 fixed point; identity by default.
struct TTransform {
  int32_t xx = 65536, xy = 0;
  int32_t yx = 0, yy = 65536;
};

/// How draw_pic_ex draws. Opacity and modulation apply to 'A', 'C', 'Q' and 'X' only.
struct TDrawParams {
  TTransform inverse;        ///< flips, scaling, rotation, shear: one matrix
  TClip source{0, 0, 0, 0};  ///< picture pixels outside it are not drawn; dx or dy 0: whole
  uint8_t opacity = 32;      ///< 0..32, in 32nds: floor((R*a + D*(32-a)) / 32) per channel
  uint8_t modulate_r = 255, modulate_g = 255, modulate_b = 255;  ///< c -> (c * (m + 1)) >> 8
};

/// Draws picture pic_id of pic_set into dest_layer transformed by params (see the top of this
/// header). Raises what draw_pic raises, with "draw_pic_ex: " in front, and also for an
/// opacity above 32 or for opacity or modulation other than the defaults on an 'M' or 'S'
/// set. A matrix that is not invertible, and opacity 0, draw nothing.
ZSPRITE_API void draw_pic_ex(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set,
                             uint16_t pic_id, const TPalette16* palette, const TDrawParams& params);

// Helpers that build matrices. They round to the nearest 16.16 value (halves away from zero)
// and saturate to the int32 range; the draw given a matrix is exact.

/// Mirrors about the vertical (flip_x) and horizontal (flip_y) line through the hot spot.
ZSPRITE_API TTransform transform_flip(bool flip_x, bool flip_y);
/// Scales by sx across and sy down (sx 2: twice as wide); negative factors also mirror. A
/// factor of 0 gives a matrix that is not invertible (the draw then draws nothing).
ZSPRITE_API TTransform transform_scale(double sx, double sy);
/// Turns by degrees counter-clockwise on screen (y grows downwards) about the hot spot, and
/// scales by scale.
ZSPRITE_API TTransform transform_rotate(double degrees, double scale = 1.0);
/// a after b, as inverse maps compose: (a * b) takes a destination point through b, then
/// through a, so the picture is transformed by a's change first and b's second
/// (transform_flip(true, false) * transform_rotate(30): mirrored, then turned). The matrix
/// product in 16.16, each entry rounded to nearest (halves away from zero) and saturated.
ZSPRITE_API TTransform operator*(const TTransform& a, const TTransform& b);

}  // namespace zsprite
