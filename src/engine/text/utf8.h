#pragma once
// Decoding UTF-8 one code point at a time, with ill-formed input cut into maximal subparts as
// the Unicode standard recommends for U+FFFD substitution (chapter 3, "U+FFFD Substitution of
// Maximal Subparts"). The well-formed sequences (its table 3-7):
//
//   first byte   second   third    fourth   code points
//   00..7F                                  U+0000..U+007F
//   C2..DF       80..BF                     U+0080..U+07FF
//   E0           A0..BF   80..BF            U+0800..U+0FFF     (no overlongs)
//   E1..EC       80..BF   80..BF            U+1000..U+CFFF
//   ED           80..9F   80..BF            U+D000..U+D7FF     (no surrogates)
//   EE..EF       80..BF   80..BF            U+E000..U+FFFF
//   F0           90..BF   80..BF   80..BF   U+10000..U+3FFFF   (no overlongs)
//   F1..F3       80..BF   80..BF   80..BF   U+40000..U+FFFFF
//   F4           80..8F   80..BF   80..BF   U+100000..U+10FFFF (nothing past U+10FFFF)
//
// A maximal subpart is the longest start of a well-formed sequence found at a position, or the
// one byte there when none starts there (80..C1, F5..FF, or a lead byte followed by a byte out
// of its second column's range). So C0 AF is two subparts, E1 80 41 is one and then 'A', and
// F4 90 80 80 is four.
#include <cstddef>
#include <cstdint>

namespace zsprite::detail {

struct Utf8Unit {
  char32_t code;   // the code point; meaningless when !valid
  uint32_t bytes;  // 1..4: the sequence, or the maximal subpart, it takes
  bool valid;
};

// The unit at p, with p < end.
inline Utf8Unit decode_utf8(const unsigned char* p, const unsigned char* end) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  unsigned length, low = 0x80, high = 0xBF;  // length, and the range of the second byte
  char32_t code;
  if (b0 < 0xC2) return {0, 1, false};
  if (b0 < 0xE0) {
    length = 2, code = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    length = 3, code = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 < 0xF5) {
    length = 4, code = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  const size_t available = static_cast<size_t>(end - p);
  for (unsigned i = 1; i < length; ++i) {
    if (i >= available) return {0, i, false};  // cut short by the end of the string
    const unsigned b = p[i];
    if (b < low || b > high) return {0, i, false};
    code = code << 6 | (b & 0x3F);
    low = 0x80, high = 0xBF;
  }
  return {code, length, true};
}

}  // namespace zsprite::detail
