#pragma once
// Which instruction sets the kernels may use. The best level the processor supports is chosen
// at the first use of a kernel; the environment variable ZSPRITE_SIMD (scalar, sse2, avx2,
// avx512 or neon) lowers it, and set_simd_level() changes it at run time, for tests and
// benchmarks. On x86-64 the levels are scalar, sse2, avx2 and avx512, each needing the one
// before it; avx2 needs AVX2; avx512 needs AVX-512 F, BW and VL (the instructions its kernels
// are built with), and an OS that saves the 512-bit and mask registers. On ARM they are scalar
// and neon: always on 64-bit ARM, and on 32-bit ARM where the kernel reports NEON
// (getauxval(AT_HWCAP)).
#include <string_view>
#include <vector>

#include "zsprite/export.h"

namespace zsprite {

/// An instruction-set level; every level draws the same pixels.
enum class SimdLevel : int { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3, neon = 4 };

/// The best level this processor and OS support (scalar on processors other than x86-64 and
/// ARM).
ZSPRITE_API SimdLevel detected_simd_level();
/// The level in force.
ZSPRITE_API SimdLevel simd_level();
/// Sets the level in force; a level this processor lacks (above its best, or of another
/// processor kind) becomes detected_simd_level(). Not to be called while another thread draws.
ZSPRITE_API void set_simd_level(SimdLevel level);
/// "scalar", "sse2", "avx2", "avx512" or "neon".
ZSPRITE_API const char* simd_level_name(SimdLevel level);
/// The level named `name` (as simd_level_name spells it); false for any other text.
ZSPRITE_API bool simd_level_from_name(std::string_view name, SimdLevel* level);
/// The names simd_level_from_name takes, for messages.
constexpr const char* simd_level_names = "scalar, sse2, avx2, avx512, neon";
/// The levels this processor has, lowest first: scalar up to detected_simd_level().
ZSPRITE_API std::vector<SimdLevel> supported_simd_levels();

/// Sets a level for the lifetime of the object, then restores the previous one.
class ScopedSimdLevel {
 public:
  explicit ScopedSimdLevel(SimdLevel level) : saved_(simd_level()) { set_simd_level(level); }
  ~ScopedSimdLevel() { set_simd_level(saved_); }
  ScopedSimdLevel(const ScopedSimdLevel&) = delete;
  ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;

 private:
  SimdLevel saved_;
};

}  // namespace zsprite
