#pragma once
// Masked rows (forms/masked_rows.h) with AVX-512 BW and VL: a row is one masked load of its
// colours and one masked store of them, its mask the row's drawn columns, so that no pixel
// outside them is read or written (a masked lane cannot fault). Kept by hand: the portable
// vectors have no masked load or store, and the portable masked rows (a load, a select and a
// store of the row) measured slower on text (docs/performance.md, the avx512 level).
#include <immintrin.h>

#include <cstdint>

#include "forms/masked_rows.h"

namespace zsprite::detail {

static inline void copy_masked_rows_avx512(const MaskedRowsDraw& d) {
  const uint32_t visible = (uint32_t{1} << d.columns) - 1;
  uint8_t* row = d.dest;
  const uint16_t* src = d.colours;
  for (int32_t r = 0; r < d.rows; ++r, row += d.pitch, src += masked_row_width) {
    const __mmask16 mask = __mmask16((uint32_t{d.masks[r]} >> d.left) & visible);
    _mm256_mask_storeu_epi16(row, mask, _mm256_maskz_loadu_epi16(mask, src));
  }
}

}  // namespace zsprite::detail
