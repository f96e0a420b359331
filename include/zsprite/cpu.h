#pragma once
// Which instruction sets the kernels may use. The best level the processor supports is chosen
// at the first use of a kernel; the environment variable ZSPRITE_SIMD (scalar, sse2, avx2,
// avx512) lowers it, and set_simd_level() changes it at run time, for tests and benchmarks.
#include <string_view>
#include <vector>

namespace zsprite {

enum class SimdLevel : int { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3 };

SimdLevel detected_simd_level();            // the best level this processor and OS support
SimdLevel simd_level();                     // the level in force
void set_simd_level(SimdLevel level);       // clamped to detected_simd_level()
const char* simd_level_name(SimdLevel level);
// The level named `name` (as simd_level_name spells it); false for any other text.
bool simd_level_from_name(std::string_view name, SimdLevel* level);
constexpr const char* simd_level_names = "scalar, sse2, avx2, avx512";  // for messages
std::vector<SimdLevel> supported_simd_levels();  // scalar up to detected_simd_level()
bool cpu_has_avx512vbmi();                  // AVX-512 VBMI (byte and word permutes) usable

// Sets a level for the lifetime of the object, then restores the previous one.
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
