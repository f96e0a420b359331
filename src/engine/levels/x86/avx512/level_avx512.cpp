// The AVX-512 level: the kernels of the AVX2 level that 512-bit vectors and masks make faster
// (level_kernels.h; the selection is in level_avx512.h, why it is small in docs/performance.md,
// the avx512 level).
// CMake builds this folder with AVX-512 F, BW and VL, and the level's probe (cpu.cpp) checks
// each.
#include "levels/x86/avx512/level_avx512.h"

namespace zsprite::detail {

void fill_level_avx512(LevelKernels& k) { set_avx512_kernels(k); }

}  // namespace zsprite::detail
