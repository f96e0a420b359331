// 'A' with eight consecutive pixel codes per vector, taken apart with byte shuffles: the
// colour words and the control bytes come straight out of the 24 stream bytes, and each
// control byte's opacity nibble picks its lane masks from 16-entry byte tables.
#include "alpha_x86.h"
#include "blit_kernels.h"

namespace zsprite::detail {
namespace {

// Byte n of a table is 0xFF when a pixel of opacity n takes that term.
struct TermTables {
  uint8_t d[16], h[16], q[16], e[16], minus_e[16];
};
constexpr TermTables term_tables = [] {
  TermTables t{};
  for (int n = 0; n < 16; ++n) {
    const WeightTerms& w = weight_terms[weight_of_opacity[n]];
    t.d[n] = w.d ? 0xFF : 0;
    t.h[n] = w.h ? 0xFF : 0;
    t.q[n] = w.q ? 0xFF : 0;
    t.e[n] = w.e ? 0xFF : 0;
    t.minus_e[n] = w.minus_e ? 0xFF : 0;
  }
  return t;
}();

static inline __m128i table(const uint8_t (&bytes)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

template <class Masks>
struct AlphaEightShuffle {
  static constexpr bool available = true;
  static void blend(uint16_t* dst, const uint8_t* codes) {
    // Code i is bytes 3i (control), 3i + 1 and 3i + 2 (colour word); codes 0-4 and the
    // control byte of code 5 lie in the first 16 bytes, the rest in the next 8.
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
    __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + 16));
    __m128i colour = _mm_or_si128(
        _mm_shuffle_epi8(low, _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 13, 14, -1, -1, -1, -1,
                                            -1, -1)),
        _mm_shuffle_epi8(high, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 3, 4,
                                             6, 7)));
    // The control byte in both bytes of its lane, so a byte lookup yields a 16-bit mask.
    __m128i control = _mm_or_si128(
        _mm_shuffle_epi8(low, _mm_setr_epi8(0, 0, 3, 3, 6, 6, 9, 9, 12, 12, 15, 15, -1, -1, -1,
                                            -1)),
        _mm_shuffle_epi8(high, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2,
                                             2, 5, 5)));
    __m128i opacity = _mm_and_si128(control, _mm_set1_epi8(0x0F));
    AlphaLaneMasks m{_mm_shuffle_epi8(table(term_tables.d), opacity),
                     _mm_shuffle_epi8(table(term_tables.h), opacity),
                     _mm_shuffle_epi8(table(term_tables.q), opacity),
                     _mm_shuffle_epi8(table(term_tables.e), opacity),
                     _mm_shuffle_epi8(table(term_tables.minus_e), opacity)};
    __m128i* p = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(p, blend_alpha8<Masks>(_mm_loadu_si128(p), colour, m));
  }
};

}  // namespace

AlphaKernels alpha_kernels_avx2() {
  return {draw_alpha_runs<AlphaMasks565, AlphaEightShuffle<AlphaMasks565>>,
          draw_alpha_runs<AlphaMasks555, AlphaEightShuffle<AlphaMasks555>>};
}

}  // namespace zsprite::detail
