#pragma once
// The blitters' kernels per instruction-set level. Each blitter settles its clip window, picks
// its kernel from a KernelTable once per call, and hands over the whole drawing, so no
// indirect call sits inside a row.
#include <cstdint>

#include "clip_window.h"

namespace zsprite::detail {

// 'C' and 'X': the whole run walk, one per store rule.
using PaletteRunsFn = void (*)(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                               const uint16_t* palette, const ClipWindow& w);
struct PaletteRunKernels {
  PaletteRunsFn x = nullptr;
  PaletteRunsFn c = nullptr;
};
PaletteRunKernels palette_run_kernels_sse2();
PaletteRunKernels palette_run_kernels_avx2();

// 'A', 'S' and 'M': the whole run walk of a stream that needs no palette.
using RunWalkFn = void (*)(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                           const ClipWindow& w);

// 'A' and 'S': one run walk per colour mode.
struct ColourModeKernels {
  RunWalkFn rgb565 = nullptr;
  RunWalkFn rgb555 = nullptr;
};
ColourModeKernels shadow_kernels_sse2();
ColourModeKernels shadow_kernels_avx2();
ColourModeKernels alpha_kernels_sse2();
ColourModeKernels alpha_kernels_avx2();

// 'M': the whole run walk.
RunWalkFn mask_kernel_sse2();
RunWalkFn mask_kernel_avx2();

// 'Q': one visible row, n >= 1 pixels; index 0 leaves its pixel alone.
using RawRowFn = void (*)(uint16_t* dst, const uint8_t* indices, const uint16_t* palette,
                          int32_t n);
RawRowFn raw_row_sse2();
RawRowFn raw_row_avx2();

}  // namespace zsprite::detail
