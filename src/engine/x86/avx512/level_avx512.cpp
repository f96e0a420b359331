// The AVX-512 level: the kernels of the AVX2 level that 512-bit vectors and masks make faster
// (level_kernels.h; the selection is in level_avx512.h). Spans of any length are whole vectors
// and one masked vector, which is what short runs and short spans were paying for in tails.
// CMake builds this folder with AVX-512 F, BW, VL, DQ, VBMI and VBMI2, and the level's probe
// (cpu.cpp) checks every one.

// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined vector
// (_mm512_undefined_epi32), which -Wmaybe-uninitialized reports wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "x86/avx512/level_avx512.h"

namespace zsprite::detail {

void fill_level_avx512(LevelKernels& k) { set_avx512_kernels(k); }

}  // namespace zsprite::detail
