// Included first by every file that holds scalar reference kernels.
//
// On x86 the scalar level is the reference the SSE2 and AVX2 kernels are tested and measured
// against, and what ZSPRITE_SIMD=scalar asks for: keep GCC from vectorising it. The pragma
// covers everything defined after it in the file, the loops and decoder templates of the
// headers included next among them, which is why this header comes before every other.
// Elsewhere the scalar level is the only one, and vectorising it is welcome.
#pragma once

#if defined(ZSPRITE_X86) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-vectorize")
#endif
