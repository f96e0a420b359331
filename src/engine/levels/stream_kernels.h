#pragma once
// The kinds of stream kernel a level provides (level_kernels.h). A draw settles its clip
// window, picks its kernel from the level's table once per call, and hands over the whole
// drawing, so no indirect call sits inside a row.
#include <cstdint>

#include "encodings/clip_window.h"

namespace zsprite::detail {

// 'C' and 'X': the whole run walk, one per store rule.
using PaletteRunsFn = void (*)(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                               const uint16_t* palette, const ClipWindow& w);
struct PaletteRunKernels {
  PaletteRunsFn x = nullptr;
  PaletteRunsFn c = nullptr;
};

// 'A', 'S' and 'M': the whole run walk of a stream that needs no palette.
using RunWalkFn = void (*)(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                           const ClipWindow& w);

// 'A' and 'S': one run walk per colour mode.
struct ColourModeKernels {
  RunWalkFn rgb565 = nullptr;
  RunWalkFn rgb555 = nullptr;
};

// 'M': the whole run walk.

// 'Q': one visible row, n >= 1 pixels; index 0 leaves its pixel alone.
using RawRowFn = void (*)(uint16_t* dst, const uint8_t* indices, const uint16_t* palette,
                          int32_t n);

// The stream kernel of each encoding (blitters.cpp), as the encoding table names them: the
// level's kernel, in the colour mode in force for 'A' and 'S'; palette is unused without one.
void draw_stream_a(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);
void draw_stream_c(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);
void draw_stream_m(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);
void draw_stream_q(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);
void draw_stream_s(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);
void draw_stream_x(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w);

}  // namespace zsprite::detail
