#pragma once
// A signed 128-bit integer, for the exact rule of transformed draws, whose sums of products of
// 32-bit entries and coordinates need more than 64 bits. `wide_int` is the compiler's __int128
// where it has one (x86-64, aarch64) and Int128 elsewhere (32-bit ARM): two's complement in two
// 64-bit halves, with the same results for every operator it has (/ and % truncate, as C++'s
// do; a quotient that overflows, the smallest value divided by -1, is left undefined as there).
#include <compare>
#include <cstdint>
#include <type_traits>

namespace zsprite::detail {

class Int128 {
 public:
  constexpr Int128() = default;
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr Int128(T v)  // NOLINT(google-explicit-constructor): used as an integer
      : lo_(static_cast<uint64_t>(v)), hi_(std::is_signed_v<T> && v < 0 ? -1 : 0) {}
  static constexpr Int128 from_halves(int64_t high, uint64_t low) {
    Int128 r;
    r.hi_ = high;
    r.lo_ = low;
    return r;
  }
  constexpr int64_t high() const { return hi_; }
  constexpr uint64_t low() const { return lo_; }

  // The low bits, as a cast of __int128 gives them.
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  explicit constexpr operator T() const {
    return static_cast<T>(lo_);
  }

  friend constexpr bool operator==(Int128 a, Int128 b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
  friend constexpr std::strong_ordering operator<=>(Int128 a, Int128 b) {
    if (a.hi_ != b.hi_) return a.hi_ <=> b.hi_;
    return a.lo_ <=> b.lo_;
  }

  friend constexpr Int128 operator~(Int128 a) { return from_halves(~a.hi_, ~a.lo_); }
  friend constexpr Int128 operator-(Int128 a) { return ~a + Int128(1); }
  friend constexpr Int128 operator+(Int128 a, Int128 b) {
    const uint64_t lo = a.lo_ + b.lo_;
    return from_halves(wrap(uint64_t(a.hi_) + uint64_t(b.hi_) + (lo < a.lo_)), lo);
  }
  friend constexpr Int128 operator-(Int128 a, Int128 b) {
    const uint64_t lo = a.lo_ - b.lo_;
    return from_halves(wrap(uint64_t(a.hi_) - uint64_t(b.hi_) - (a.lo_ < b.lo_)), lo);
  }
  // Modulo 2^128, as the product of two's-complement values is.
  friend constexpr Int128 operator*(Int128 a, Int128 b) {
    uint64_t high = 0;
    const uint64_t lo = multiply_64(a.lo_, b.lo_, high);
    high += a.lo_ * uint64_t(b.hi_) + uint64_t(a.hi_) * b.lo_;
    return from_halves(wrap(high), lo);
  }
  friend constexpr Int128 operator/(Int128 a, Int128 b) {
    Int128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr Int128 operator%(Int128 a, Int128 b) {
    Int128 remainder;
    divide(a, b, remainder);
    return remainder;
  }
  // Shifts by 0 .. 127 bits; >> keeps the sign.
  friend constexpr Int128 operator<<(Int128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return from_halves(wrap(a.lo_ << (n - 64)), 0);
    return from_halves(wrap(uint64_t(a.hi_) << n | a.lo_ >> (64 - n)), a.lo_ << n);
  }
  friend constexpr Int128 operator>>(Int128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return from_halves(a.hi_ < 0 ? -1 : 0, uint64_t(a.hi_ >> (n - 64)));
    return from_halves(a.hi_ >> n, a.lo_ >> n | uint64_t(a.hi_) << (64 - n));
  }

  constexpr Int128& operator+=(Int128 b) { return *this = *this + b; }
  constexpr Int128& operator-=(Int128 b) { return *this = *this - b; }
  constexpr Int128& operator*=(Int128 b) { return *this = *this * b; }
  constexpr Int128& operator++() { return *this += 1; }
  constexpr Int128& operator--() { return *this -= 1; }

 private:
  // The 64-bit value with these bits (well defined since C++20).
  static constexpr int64_t wrap(uint64_t bits) { return static_cast<int64_t>(bits); }

  // The 128-bit product of two 64-bit values, from 32-bit halves (what a 32-bit processor has).
  static constexpr uint64_t multiply_64(uint64_t a, uint64_t b, uint64_t& high) {
    const uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return (middle << 32) | (p00 & 0xFFFFFFFF);
  }

  // Magnitudes as unsigned halves: |smallest value| is 2^127, which fits them.
  struct Unsigned {
    uint64_t hi, lo;
  };
  static constexpr Unsigned magnitude(Int128 a) {
    const Int128 m = a.hi_ < 0 ? -a : a;
    return {uint64_t(m.hi_), m.lo_};
  }
  static constexpr int leading_zeros(Unsigned v) {
    if (v.hi) return __builtin_clzll(v.hi);
    return v.lo ? 64 + __builtin_clzll(v.lo) : 128;
  }

  // Truncating division of the magnitudes, bit by bit from the divisor's top aligned with the
  // dividend's; the signs as C++ gives them: the quotient's negative when exactly one operand
  // is, the remainder's that of the dividend.
  static constexpr Int128 divide(Int128 a, Int128 b, Int128& remainder) {
    const Unsigned n = magnitude(a), d = magnitude(b);
    Unsigned q{0, 0}, r = n;
    if (n.hi == 0 && d.hi == 0) {
      q.lo = n.lo / d.lo;
      r.lo = n.lo % d.lo;
    } else {
      const int shift = leading_zeros(d) - leading_zeros(n);
      for (int s = shift; s >= 0; --s) {
        // d << s, compared with r and subtracted where it fits.
        const Unsigned t = s == 0    ? d
                           : s >= 64 ? Unsigned{d.lo << (s - 64), 0}
                                     : Unsigned{d.hi << s | d.lo >> (64 - s), d.lo << s};
        if (r.hi > t.hi || (r.hi == t.hi && r.lo >= t.lo)) {
          r.hi = r.hi - t.hi - (r.lo < t.lo);
          r.lo -= t.lo;
          if (s >= 64)
            q.hi |= uint64_t{1} << (s - 64);
          else
            q.lo |= uint64_t{1} << s;
        }
      }
    }
    const Int128 quotient = from_halves(wrap(q.hi), q.lo), rest = from_halves(wrap(r.hi), r.lo);
    remainder = a.hi_ < 0 ? -rest : rest;
    return (a.hi_ < 0) != (b.hi_ < 0) ? -quotient : quotient;
  }

  uint64_t lo_ = 0;
  int64_t hi_ = 0;
};

#if defined(__SIZEOF_INT128__)
using wide_int = __int128;
#else
using wide_int = Int128;
#endif

}  // namespace zsprite::detail
