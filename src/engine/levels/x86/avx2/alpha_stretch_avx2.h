#pragma once
// 'A' with sixteen pixel codes per AVX2 vector, taken apart with byte shuffles: the colour
// words and the control bytes come straight out of 48 stream bytes, and each control byte's
// opacity nibble picks its lane masks from 16-entry byte tables.
//
// How many of the next sixteen codes are pixel codes is read from those same 48 bytes at
// once, so the load may reach past the last code of the stream. It is made only when the 48
// bytes lie in the page of the first code (a load inside a mapped page cannot fault), and
// bytes past the first non-pixel code never reach a pixel. Near a page end the kernel takes
// eight codes at a time, checking each control byte before reading the next.
//
// Kept by hand: the count comes from a mask of the 48 bytes' top bits (movemask), which the
// portable vectors cannot spell and NEON has no one instruction for; the portable stretch
// (levels/simd/alpha_blends.h) takes eight codes a step, checking them one by one.
#include <immintrin.h>

#include <cstdint>

#include "encodings/alpha_runs.h"
#include "levels/simd/alpha_blends.h"

namespace zsprite::detail {
namespace {

static inline __m256i table16(const uint8_t (&bytes)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The codes' layout, from alpha_runs.h. Each 128-bit half of a step takes eight codes: its
// bytes 0-15 (`first`) and 16 up to the eighth code's end (`rest`, loaded to the low bytes).
constexpr int32_t eight_codes = 8 * pixel_code_bytes;
static_assert(eight_codes > 16 && eight_codes <= 24, "eight codes are 16 bytes and 8 more");

// A byte shuffle that puts bytes low and high of code i (of a half's eight) into 16-bit lane i
// of that half, taking them from `first` (from_rest false) or `rest` (true); -1 clears a byte
// the other shuffle supplies.
struct LaneShuffle {
  int8_t bytes[32];
};
constexpr LaneShuffle lane_shuffle(int32_t low, int32_t high, bool from_rest) {
  LaneShuffle s{};
  for (int32_t half = 0; half < 2; ++half)
    for (int32_t i = 0; i < 8; ++i)
      for (int32_t b = 0; b < 2; ++b) {
        const int32_t at = pixel_code_bytes * i + (b ? high : low);
        const bool in_rest = at >= 16;
        s.bytes[16 * half + 2 * i + b] = in_rest == from_rest ? int8_t(in_rest ? at - 16 : at) : -1;
      }
  return s;
}
constexpr LaneShuffle colour_from_first =
    lane_shuffle(colour_word_offset, colour_word_offset + 1, false);
constexpr LaneShuffle colour_from_rest =
    lane_shuffle(colour_word_offset, colour_word_offset + 1, true);
// The control byte in both bytes of its lane, so that a byte lookup yields a 16-bit lane mask.
constexpr LaneShuffle control_from_first = lane_shuffle(0, 0, false);
constexpr LaneShuffle control_from_rest = lane_shuffle(0, 0, true);

static inline __m256i shuffle(__m256i bytes, const LaneShuffle& s) {
  return _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.bytes)));
}

static inline __m256i colour_words(__m256i first, __m256i rest) {
  return _mm256_or_si256(shuffle(first, colour_from_first), shuffle(rest, colour_from_rest));
}

// The opacity nibble of each control byte in both bytes of its lane.
static inline __m256i opacities(__m256i first, __m256i rest) {
  __m256i control =
      _mm256_or_si256(shuffle(first, control_from_first), shuffle(rest, control_from_rest));
  return _mm256_and_si256(control, _mm256_set1_epi8(alpha_code::opacity_bits));
}

template <class Masks>
static inline __m256i blend_alpha16(__m256i dst, __m256i colour, __m256i opacity) {
  __m256i h = _mm256_srli_epi16(_mm256_and_si256(dst, _mm256_set1_epi16(short(Masks::half))), 1);
  __m256i q = _mm256_srli_epi16(_mm256_and_si256(dst, _mm256_set1_epi16(short(Masks::quarter))), 2);
  __m256i e = _mm256_srli_epi16(_mm256_and_si256(dst, _mm256_set1_epi16(short(Masks::eighth))), 3);
  __m256i sum = _mm256_and_si256(dst, _mm256_shuffle_epi8(table16(term_tables.d), opacity));
  sum = _mm256_add_epi16(sum,
                         _mm256_and_si256(h, _mm256_shuffle_epi8(table16(term_tables.h), opacity)));
  sum = _mm256_add_epi16(sum,
                         _mm256_and_si256(q, _mm256_shuffle_epi8(table16(term_tables.q), opacity)));
  sum = _mm256_add_epi16(sum,
                         _mm256_and_si256(e, _mm256_shuffle_epi8(table16(term_tables.e), opacity)));
  sum = _mm256_sub_epi16(
      sum, _mm256_and_si256(e, _mm256_shuffle_epi8(table16(term_tables.minus_e), opacity)));
  return _mm256_add_epi16(colour, sum);
}

// Eight codes (all of them pixel codes) in the low half of the same step.
template <class Masks>
static inline void blend_eight_codes_shuffle(uint16_t* dst, const uint8_t* codes) {
  __m256i first = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)));
  __m256i rest =
      _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + 16)));
  __m128i* p = reinterpret_cast<__m128i*>(dst);
  __m256i d = _mm256_castsi128_si256(_mm_loadu_si128(p));
  __m256i out = blend_alpha16<Masks>(d, colour_words(first, rest), opacities(first, rest));
  _mm_storeu_si128(p, _mm256_castsi256_si128(out));
}

constexpr uintptr_t page_size = 4096;
constexpr int32_t bytes_of_sixteen = 16 * pixel_code_bytes;
static_assert(bytes_of_sixteen == 32 + 16, "sixteen codes are one 32-byte and one 16-byte load");
// The bits of the step's byte mask that hold the sixteen control bytes' top bits, which tell a
// pixel code.
static_assert(alpha_code::pixel == 0x80, "a byte mask of top bits tells the pixel codes");
constexpr uint64_t control_bits = [] {
  uint64_t bits = 0;
  for (int32_t i = 0; i < 16; ++i) bits |= uint64_t{1} << (pixel_code_bytes * i);
  return bits;
}();

template <class Masks>
struct AlphaStretchAvx2 {
  static constexpr bool available = true;

  // The over-reaching load is deliberate (see the top of the file), so the address sanitizer
  // is told not to check it.
  __attribute__((no_sanitize_address)) static int32_t blend(uint16_t* dst, const uint8_t* codes,
                                                            int32_t room) {
    if (room < 16 ||
        (reinterpret_cast<uintptr_t>(codes) & (page_size - 1)) > page_size - bytes_of_sixteen)
      return simd::blend_codes_by_eight<Masks, blend_eight_codes_shuffle<Masks>>(dst, codes, room);

    __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 32));
    uint64_t high_bits = uint32_t(_mm256_movemask_epi8(head)) |
                         uint64_t(uint32_t(_mm_movemask_epi8(tail)) & 0xFFFF) << 32;
    // Consecutive pixel codes from the first: the lowest control byte with bit 7 clear, divided
    // by the bytes of a code, is the count.
    uint64_t non_pixel_controls = ~high_bits & control_bits;
    int32_t k =
        non_pixel_controls ? int32_t(__builtin_ctzll(non_pixel_controls)) / pixel_code_bytes : 16;

    const __m128i* c = reinterpret_cast<const __m128i*>(codes);
    __m256i first = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(codes + eight_codes), c);
    __m256i rest = _mm256_setr_m128i(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + 16)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + eight_codes + 16)));
    __m256i colour = colour_words(first, rest);
    __m256i opacity = opacities(first, rest);
    __m256i* p = reinterpret_cast<__m256i*>(dst);
    // Opaque bodies (opacity 8 everywhere: weight 0) replace the destination without reading
    // it.
    if (k == 16 && uint32_t(_mm256_movemask_epi8(
                       _mm256_cmpeq_epi8(opacity, _mm256_set1_epi8(8)))) == 0xFFFFFFFFu) {
      _mm256_storeu_si256(p, colour);
      return 16;
    }
    __m256i d = _mm256_loadu_si256(p);
    __m256i out = blend_alpha16<Masks>(d, colour, opacity);
    // Lanes from k on are not this stretch's: they get their own pixels back (all sixteen
    // lie in the visible row, since room >= 16).
    __m256i mine =
        _mm256_cmpgt_epi16(_mm256_set1_epi16(short(k)),
                           _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    _mm256_storeu_si256(p, _mm256_blendv_epi8(d, out, mine));
    return k;
  }
};

}  // namespace
}  // namespace zsprite::detail
