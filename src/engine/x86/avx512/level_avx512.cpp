// The AVX-512 level: the kernels of the AVX2 level that 512-bit vectors, word permutes and masks
// make faster on the processors measured (level_kernels.h); those the instruction model also
// checks are set in level_avx512.h. CMake builds this folder with AVX-512 F, BW and VL, and the
// level's probe (cpu.cpp) checks each.
#include "x86/avx512/level_avx512.h"
#include "form_walk.h"
#include "x86/avx512/reversed_avx512.h"

namespace zsprite::detail {

void fill_level_avx512(LevelKernels& k) {
  set_avx512_kernels(k);
  // Set here rather than in level_avx512.h: the instruction model has no word permutes, and
  // the processors that have this level run these kernels in the level's own tests.
  k.transform_spans.copy_reversed = copy_reversed_avx512;
  k.form_walks.copy_mirrored = walk_mirrored_copy_spans<copy_reversed_avx512>;
}

}  // namespace zsprite::detail
