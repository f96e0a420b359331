// 'C' and 'X' with AVX2 fill runs; literal runs keep the plain per-pixel lookup.
#include "blit_kernels.h"
#include "run_decoder.h"
#include "spans_x86.h"

namespace zsprite::detail {
namespace {

struct StoreAlwaysAvx2 {
  static void fill(uint16_t* dst, uint16_t colour, int32_t n) { fill_avx2(dst, colour, n); }
  static void literal(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
    StoreAlways::literal(dst, indices, palette, n);
  }
};

struct StoreOnKeyAvx2 {
  static void fill(uint16_t* dst, uint16_t colour, int32_t n) { fill_on_key_avx2(dst, colour, n); }
  static void literal(uint16_t* dst, const uint8_t* indices, const uint16_t* palette, int32_t n) {
    StoreOnKey::literal(dst, indices, palette, n);
  }
};

void draw_x(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
            const ClipWindow& w) {
  draw_palette_runs<StoreAlwaysAvx2>(stream, dest, pitch, palette, w);
}

void draw_c(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
            const ClipWindow& w) {
  draw_palette_runs<StoreOnKeyAvx2>(stream, dest, pitch, palette, w);
}

}  // namespace

PaletteRunKernels palette_run_kernels_avx2() { return {draw_x, draw_c}; }

}  // namespace zsprite::detail
