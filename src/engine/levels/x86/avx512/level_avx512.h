#pragma once
// The kernels the AVX-512 level replaces, set on the struct of the AVX2 level below it. They
// are set here, in a header, so that the tests can also build this same selection over a model
// of the instructions and check the kernels on processors without AVX-512.
#include "levels/level_kernels.h"
#include "levels/x86/avx2/grid_rows_avx2.h"
#include "levels/x86/avx2/row_bounds_avx2.h"
#include "levels/x86/avx512/masked_rows_avx512.h"

namespace zsprite::detail {
namespace {

[[maybe_unused]] void set_avx512_kernels(LevelKernels& k) {
  k.masked_rows = copy_masked_rows_avx512;
  // The AVX2 level's grid rows, built with this level's flags: with 32 vector registers a
  // walk keeps its row bounds, lane steps and constants in registers across its rows.
  fill_alpha_grid_rows<GridRowAvx2, RowBounds32Avx2, RowBoundsAvx2>(k.grid_rows);
  simd::fill_indexed_grid_rows<TargetAvx2, RowBounds32Avx2, RowBoundsAvx2>(k.grid_rows);
}

}  // namespace
}  // namespace zsprite::detail
