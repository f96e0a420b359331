// The AVX2 level's grid rows (grid_rows_avx2.h, levels/simd/grid_rows.h) and the walks that
// step their rows, in a file of their own: a rotated draw's kernels beside the level's others.
#include "levels/level_kernels.h"
#include "levels/simd/grid_rows.h"
#include "levels/x86/avx2/grid_rows_avx2.h"
#include "levels/x86/avx2/row_bounds_avx2.h"
#include "levels/x86/avx2/target_avx2.h"

namespace zsprite::detail {

void fill_grid_rows_avx2(GridRowKernels& k) {
  fill_alpha_grid_rows<GridRowAvx2, RowBounds32Avx2, RowBoundsAvx2>(k);
  simd::fill_indexed_grid_rows<TargetAvx2, RowBounds32Avx2, RowBoundsAvx2>(k);
}

}  // namespace zsprite::detail
