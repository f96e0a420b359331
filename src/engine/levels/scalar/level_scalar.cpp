// The scalar level: every kernel, as plain loops that read like the rules. It is the level on
// processors without a vector level, the one the vector levels fall back to for kernels they
// lack, and the reference their tests compare with.
#include "levels/scalar/scalar_reference.h"

#include <cstring>

#include "encodings/alpha_runs.h"
#include "encodings/mask_runs.h"
#include "encodings/palette_runs.h"
#include "encodings/raw_indices.h"
#include "encodings/shade.h"
#include "forms/form_walk.h"
#include "shapes/shape_kernels.h"
#include "levels/level_kernels.h"
#include "transform/grid_rows.h"
#include "transform/transform_spans.h"

namespace zsprite::detail {
namespace {

// 'M': a call per inside run; the vector levels store inline, since a run is at most 127
// bytes and the call costs more than the stores.
struct SetMaskBytes {
  static void inside(uint8_t* row, int32_t c, int32_t n) { std::memset(row + c, 0xFF, size_t(n)); }
};

void copy_span_plain(uint16_t* dst, const uint16_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

void key_span_plain(uint16_t* dst, const uint16_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (dst[i] == key_colour) dst[i] = src[i];
}

// One group of eight blended lanes (form_walk.h), pixel by pixel.
template <class Masks>
void blend8_plain(uint16_t* dst, const uint16_t* lanes) {
  for (int i = 0; i < 8; ++i)
    dst[i] = blend_alpha_pixel<Masks>(uint8_t(lanes[8 + i]), lanes[i], dst[i]);
}

bool same_palette_plain(const uint16_t* a, const uint16_t* b) {
  return std::memcmp(a, b, palette_entries * sizeof(uint16_t)) == 0;
}

void copy_dwords_plain(const void* src, void* dest, std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(src);
  auto* out = static_cast<unsigned char*>(dest);
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, in + 4 * i, 4);
    std::memcpy(out + 4 * i, &word, 4);
  }
}

void rows_layer2zlayer_plain(const uint16_t* src, int64_t src_pitch, uint32_t* dst,
                             int64_t dst_pitch, std::size_t count, int64_t rows, uint16_t z) {
  for_each_row(src, src_pitch, dst, dst_pitch, count, rows,
               [z](const uint16_t* s, uint32_t* d, std::size_t n) { stamp_pixels(s, d, n, z); });
}

}  // namespace

void fill_level_scalar(LevelKernels& k) {
  k.alpha = {draw_alpha_runs<AlphaMasks565, OneAlphaCode>,
             draw_alpha_runs<AlphaMasks555, OneAlphaCode>};
  k.shadow = {draw_mask_runs<ShadeWith<shade_span_plain<half_mask_565>>>,
              draw_mask_runs<ShadeWith<shade_span_plain<half_mask_555>>>};
  k.mask = draw_mask_runs<SetMaskBytes>;
  k.palette_runs = {draw_palette_runs<StoreAlways>, draw_palette_runs<StoreOnKey>};
  k.raw_row = raw_row_plain;

  k.form_walks = {walk_copy_spans<copy_span_plain, false>, walk_copy_spans<key_span_plain, false>,
                  walk_alpha_spans<AlphaMasks565, copy_span_plain, nullptr>,
                  walk_alpha_spans<AlphaMasks555, copy_span_plain, nullptr>};
  k.masked_rows = copy_masked_rows_plain;
  k.span_stores = {copy_span_plain, key_span_plain, blend8_plain<AlphaMasks565>,
                   blend8_plain<AlphaMasks555>};

  k.rows = {fill_words,    copy_dwords_plain, stamp_pixels,
            merge_entries, flatten_pairs,     rows_layer2zlayer_plain, copy_rect_to_window};

  k.transform_spans = plain_transform_spans();
  k.grid_rows = plain_grid_rows();
  k.shapes = plain_shape_kernels();
  // The C library's comparison, which the x86 levels keep: there it compares by vectors.
  k.same_palette = same_palette_plain;
}

}  // namespace zsprite::detail
