#pragma once
// 'A' pixels blended a vector at a time, written once over the portable vectors (vectors.h):
// the blend of alpha_runs.h, Dw = D&d + H&h + Q&q + E&e - E&m, for a group of eight lanes of the
// drawing forms (form_walk.h) and for eight pixel codes of a stream. A lane's terms come from
// its opacity in one of two ways, the level's Target saying which: a 16-bit mask per term, each
// looked up in its own byte table (five lookups, one instruction each with a 16-byte table
// lookup, as at AVX2), or one lookup of the terms as bits, which tests and a shift make into
// coefficients that multiply-accumulate the terms (NEON, whose 32-bit form looks a 16-byte table
// up in two instructions, and which has a multiply-accumulate).
#include <cstdint>

#include "base/byte_order.h"
#include "encodings/alpha_runs.h"
#include "levels/simd/vectors.h"

namespace zsprite::detail {

// Byte n of a table is 0xFF when a pixel of opacity n takes that term (see alpha_runs.h); the
// vector blends pick a lane's terms from these by its opacity.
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

// Byte n: the terms that a pixel of opacity n takes (see alpha_runs.h) as bits, d, h and q in
// bits 0-2 and the coefficient of E in bits 7-6 as a signed 2-bit number (01: +E, 11: -E, so
// bit 6 says E is taken and bit 7 that it is subtracted). A lane holding the byte in both its
// bytes has that coefficient in its top two bits, where an arithmetic shift by 14 makes it a
// number, and the other terms are one bit test each: one lookup, three tests and a shift,
// instead of five lookups of the tables above, for a level whose lookup of a 16-byte table
// costs more than a test (32-bit ARM); a level without a byte lookup (SSE2) takes the bits one
// pixel at a time.
struct TermBitsTable {
  uint8_t of[16];
};
constexpr uint8_t term_bit_d = 1, term_bit_h = 2, term_bit_q = 4, term_bit_e = 0x40,
                  term_bit_e_negative = 0x80;
constexpr TermBitsTable term_bits = [] {
  TermBitsTable t{};
  for (int n = 0; n < 16; ++n) {
    const WeightTerms& w = weight_terms[weight_of_opacity[n]];
    t.of[n] = uint8_t((w.d ? term_bit_d : 0) | (w.h ? term_bit_h : 0) | (w.q ? term_bit_q : 0) |
                      (w.e ? term_bit_e : 0) | (w.minus_e ? term_bit_e | term_bit_e_negative : 0));
  }
  return t;
}();

namespace simd {
namespace {

// From a pixel code with room visible columns left in its row: eight consecutive pixel codes go
// to one vector step, fewer (the end of a stretch) are blended one by one. Each pixel code
// checked proves that the next control byte exists, since the row has a column for it, so
// nothing past the codes the scalar walk reads is read.
template <class Masks, void (*blend_eight)(uint16_t*, const uint8_t*)>
static inline int32_t blend_codes_by_eight(uint16_t* dst, const uint8_t* codes, int32_t room) {
  int32_t k = 1;
  if (room >= 8) {
    while (k < 8 && is_pixel_code(codes[pixel_code_bytes * k])) ++k;
    if (k == 8) {
      blend_eight(dst, codes);
      return 8;
    }
  }
  for (int32_t i = 0; i < k; ++i, codes += pixel_code_bytes)
    dst[i] = blend_alpha_pixel<Masks>(codes[0], colour_word(codes), dst[i]);
  return k;
}

// What the level's Target says of its blends (vectors.h), false where it says nothing: whether
// they make their terms from one lookup of term bits, whether a multiply and an add are one
// instruction, so that they multiply their terms in, and whether they halve the destination
// with one mask (DestinationParts). A flag the Target does not name fails its requirement, as
// a false one does.
template <class Target>
constexpr bool blends_by_term_bits = requires { requires Target::blends_by_term_bits; };
template <class Target>
constexpr bool multiply_accumulates = requires { requires Target::multiply_accumulates; };
template <class Target>
constexpr bool halves_from_one_mask = requires { requires Target::halves_from_one_mask; };

// The half, quarter and eighth of the destination (alpha_runs.h). Where the level asks, the
// quarter and the eighth are halves of the half and the quarter, (x & half) >> 1, which clears
// each channel's low bit before the shift as the quarter's and the eighth's masks clear their
// low bits: the same instructions with one constant instead of three, for a level that loads
// its constants into registers at each call of a kernel that blends once or twice.
template <class Target, class Masks, class V>
struct DestinationParts {
  V h, q, e;
  [[gnu::always_inline]] explicit DestinationParts(V d) {
    if constexpr (halves_from_one_mask<Target>) {
      const V half_mask = splat<V>(Masks::half);
      h = (d & half_mask) >> 1;
      q = (h & half_mask) >> 1;
      e = (q & half_mask) >> 1;
    } else {
      h = (d & splat<V>(Masks::half)) >> 1;
      q = (d & splat<V>(Masks::quarter)) >> 2;
      e = (d & splat<V>(Masks::eighth)) >> 3;
    }
  }
};

// colour + the weighted destination, terms holding each lane's term bits (term_bits) in its
// low byte, and in its high byte too where the level multiply-accumulates. There each term is
// multiplied by its coefficient (-1 or 0 from a bit test, as it is subtracted; -1, 0 or 1 for E,
// by the shift) and added, one instruction a term; elsewhere each is masked in and added, E
// made negative where the sign bit of its coefficient is set. (The masks compare with the bit
// itself: a test against zero costs an x86 level a second comparison to invert it.)
template <class Target, class Masks, class V>
[[gnu::always_inline]] inline V blend_by_term_bits(V d, V colour, V terms) {
  const auto [h, q, e] = DestinationParts<Target, Masks, V>(d);
  if constexpr (multiply_accumulates<Target>) {
    using S = Vec<int(sizeof(V)), int16_t>;
    auto minus_one_if = [terms](uint16_t bit) { return bits<V>((terms & splat<V>(bit)) != 0); };
    const V e_coefficient = bits<V>(bits<S>(terms) >> 14);
    return colour - d * minus_one_if(term_bit_d) - h * minus_one_if(term_bit_h) -
           q * minus_one_if(term_bit_q) + e * e_coefficient;
  } else {
    auto mask = [terms](uint16_t bit) { return bits<V>((terms & splat<V>(bit)) == splat<V>(bit)); };
    const V negative = mask(term_bit_e_negative);
    const V e_term = ((e & mask(term_bit_e)) ^ negative) - negative;
    return colour + (d & mask(term_bit_d)) + (h & mask(term_bit_h)) + (q & mask(term_bit_q)) +
           e_term;
  }
}

// colour + the weighted destination, opacity holding each lane's opacity (0..15) in both bytes:
// by the term bits where the level asks for them, else by the masks of the term tables.
template <class Target, class Masks, class V>
[[gnu::always_inline]] inline V blend_alpha(V d, V colour, V opacity) {
  using B = Vec<int(sizeof(V)), uint8_t>;
  if constexpr (blends_by_term_bits<Target>) {
    return blend_by_term_bits<Target, Masks>(
        d, colour, bits<V>(Target::lookup_bytes(term_bits.of, bits<B>(opacity))));
  } else {
    auto pick = [opacity](const uint8_t(&table)[16]) {
      return bits<V>(Target::lookup_bytes(table, bits<B>(opacity)));
    };
    const V h = (d & splat<V>(Masks::half)) >> 1;
    const V q = (d & splat<V>(Masks::quarter)) >> 2;
    const V e = (d & splat<V>(Masks::eighth)) >> 3;
    const V sum = (d & pick(term_tables.d)) + (h & pick(term_tables.h)) +
                  (q & pick(term_tables.q)) + (e & pick(term_tables.e)) -
                  (e & pick(term_tables.minus_e));
    return colour + sum;
  }
}

// One group of the forms' lanes: colours in lanes[0..8), opacities in lanes[8..16). Always
// inlined, so that in the form walk's loop over a span's groups its tables and constants stay
// in registers.
template <class Target, class Masks>
[[gnu::always_inline]] inline void blend8(uint16_t* dst, const uint16_t* lanes) {
  using V = Vec<16, uint16_t>;
  store(dst, blend_alpha<Target, Masks>(load<V>(dst), load<V>(lanes), load<V>(lanes + 8)));
}

// Eight pixel codes (24 stream bytes) taken apart by two byte shuffles of the 16 bytes from the
// first code and the 8 after them: the colour words (bytes 3i + 1, 3i + 2) and each control
// byte in both bytes of its lane, its opacity kept.
template <class Target, class Masks>
void blend_eight_codes(uint16_t* dst, const uint8_t* codes) {
  using B = Vec<16, uint8_t>;
  using V = Vec<16, uint16_t>;
  const B first = load<B>(codes);
  const B rest = joined(load<Vec<8, uint8_t>>(codes + 16), Vec<8, uint8_t>{});
  const B colour = __builtin_shufflevector(first, rest, 1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17,
                                           19, 20, 22, 23);
  const B control =
      __builtin_shufflevector(first, rest, 0, 0, 3, 3, 6, 6, 9, 9, 12, 12, 15, 15, 18, 18, 21, 21);
  const V opacity = bits<V>(control & splat<B>(alpha_code::opacity_bits));
  store(dst, blend_alpha<Target, Masks>(load<V>(dst), bits<V>(colour), opacity));
}

// Eight pixel codes taken apart one by one, for a level without a byte shuffle: the colour
// words and the term bits into two small arrays, loaded as vectors.
template <class Target, class Masks>
void blend_eight_codes_one_by_one(uint16_t* dst, const uint8_t* codes) {
  using V = Vec<16, uint16_t>;
  uint16_t colour[8], terms[8];
  for (int i = 0; i < 8; ++i) {
    const uint8_t* code = codes + pixel_code_bytes * i;
    colour[i] = colour_word(code);
    const uint16_t bits_of_code = term_bits.of[opacity_of(code[0])];
    terms[i] = multiply_accumulates<Target> ? uint16_t(bits_of_code * 0x0101u) : bits_of_code;
  }
  store(dst, blend_by_term_bits<Target, Masks>(load<V>(dst), load<V>(colour), load<V>(terms)));
}

// The stream walk's stretch (alpha_runs.h): eight codes a vector, taken apart by byte shuffles
// where the level has them.
template <class Target, class Masks>
struct AlphaStretchByEight {
  static constexpr bool available = true;
  static int32_t blend(uint16_t* dst, const uint8_t* codes, int32_t room) {
    if constexpr (Target::has_byte_table)
      return blend_codes_by_eight<Masks, blend_eight_codes<Target, Masks>>(dst, codes, room);
    else
      return blend_codes_by_eight<Masks, blend_eight_codes_one_by_one<Target, Masks>>(dst, codes,
                                                                                      room);
  }
};

}  // namespace
}  // namespace simd
}  // namespace zsprite::detail
