// The instruction-set levels: the table of levels (name, whether this processor has it, the
// file that fills its kernels), the level in force, and the kernels of each level.
#include <array>
#include <atomic>
#include <cstdlib>

#if defined(ZSPRITE_X86)
#include <cpuid.h>
#endif
#if defined(ZSPRITE_NEON) && defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include "levels/level_kernels.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

#if defined(ZSPRITE_X86)
bool processor_has_sse2() { return true; }  // part of every x86-64
// libgcc's probe also checks that the OS saves the wider registers (XGETBV).
bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The avx512 folder is built with F, BW and VL (CMakeLists.txt), so the compiler may use any
// of them: the processor must have all three, and the OS must save the
// registers they use (XCR0: SSE and AVX state, bits 1-2; opmask, upper halves of ZMM0-15 and
// ZMM16-31, bits 5-7), or the first instruction on them faults.
bool processor_has_avx512() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const unsigned wanted_b = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
  if ((b & wanted_b) != wanted_b) return false;
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned saved_state = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;
  return (xcr0_low & saved_state) == saved_state;
}
#define ZSPRITE_X86_ONLY(f) f
#else
#define ZSPRITE_X86_ONLY(f) nullptr
#endif

#if defined(ZSPRITE_NEON)
// Part of every 64-bit ARM processor; on 32-bit ARM the kernel says whether this one has it.
bool processor_has_neon() {
#if defined(__aarch64__)
  return true;
#else
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#endif
}
#define ZSPRITE_NEON_ONLY(f) f
#else
#define ZSPRITE_NEON_ONLY(f) nullptr
#endif

bool always() { return true; }

struct Level {
  SimdLevel level;
  const char* name;
  SimdLevel below;                              // the level its kernels start from
  bool (*processor_has)();                      // nullptr: not on this processor kind
  void (*fill)(detail::LevelKernels& kernels);  // see level_kernels.h
};

// In enumerator order. Each processor kind has its chain of levels from scalar: x86-64 sse2,
// avx2, avx512; ARM neon. A level is usable when the processor has it and the level below it
// is usable.
constexpr std::array<Level, 5> levels{{
    {SimdLevel::scalar, "scalar", SimdLevel::scalar, always, detail::fill_level_scalar},
    {SimdLevel::sse2, "sse2", SimdLevel::scalar, ZSPRITE_X86_ONLY(processor_has_sse2),
     ZSPRITE_X86_ONLY(detail::fill_level_sse2)},
    {SimdLevel::avx2, "avx2", SimdLevel::sse2, ZSPRITE_X86_ONLY(processor_has_avx2),
     ZSPRITE_X86_ONLY(detail::fill_level_avx2)},
    {SimdLevel::avx512, "avx512", SimdLevel::avx2, ZSPRITE_X86_ONLY(processor_has_avx512),
     ZSPRITE_X86_ONLY(detail::fill_level_avx512)},
    {SimdLevel::neon, "neon", SimdLevel::scalar, ZSPRITE_NEON_ONLY(processor_has_neon),
     ZSPRITE_NEON_ONLY(detail::fill_level_neon)},
}};
constexpr bool levels_in_enumerator_order() {
  for (size_t i = 0; i < levels.size(); ++i)
    if (static_cast<size_t>(levels[i].level) != i) return false;
  return true;
}
static_assert(levels_in_enumerator_order());
constexpr bool each_level_after_the_one_below() {
  for (size_t i = 1; i < levels.size(); ++i)
    if (static_cast<size_t>(levels[i].below) >= i) return false;
  return true;
}
static_assert(each_level_after_the_one_below());

constexpr size_t index_of(SimdLevel level) { return static_cast<size_t>(level); }

// Which levels this processor can use, and its best: the usable level furthest up a chain.
struct Probe {
  std::array<bool, levels.size()> usable{};
  SimdLevel best = SimdLevel::scalar;
  Probe() {
    usable[0] = true;
    for (size_t i = 1; i < levels.size(); ++i) {
      const Level& l = levels[i];
      usable[i] = usable[index_of(l.below)] && l.processor_has && l.processor_has();
      if (usable[i]) best = l.level;
    }
  }
};

struct State {
  Probe probe;
  std::atomic<SimdLevel> current{SimdLevel::scalar};
  State();
  SimdLevel clamped(SimdLevel level) const {
    const size_t i = index_of(level);
    return i < levels.size() && probe.usable[i] ? level : probe.best;
  }
};

State& state() {
  static State s;
  return s;
}

// The environment lowers the level; programs report names it does not know.
SimdLevel level_from_environment(const State& s) {
  const char* wanted = std::getenv("ZSPRITE_SIMD");
  SimdLevel level;
  if (!wanted || !simd_level_from_name(wanted, &level)) return s.probe.best;
  return s.clamped(level);
}

State::State() { current.store(level_from_environment(*this), std::memory_order_relaxed); }

SimdLevel clamped(SimdLevel level) { return state().clamped(level); }

// The kernels of every usable level, each made from the one below. The other levels are never
// filled: their fill functions are built with instructions this processor may lack.
struct AllLevels {
  std::array<detail::LevelKernels, levels.size()> kernels{};
  AllLevels() {
    const Probe& probe = state().probe;
    for (size_t i = 0; i < levels.size(); ++i) {
      if (!probe.usable[i]) continue;
      kernels[i] = i == 0 ? detail::LevelKernels{} : kernels[index_of(levels[i].below)];
      levels[i].fill(kernels[i]);
    }
  }
};

const AllLevels& all_levels() {
  static const AllLevels all;
  return all;
}

}  // namespace

SimdLevel detected_simd_level() { return state().probe.best; }
SimdLevel simd_level() { return state().current.load(std::memory_order_relaxed); }

void set_simd_level(SimdLevel level) {
  state().current.store(clamped(level), std::memory_order_relaxed);
}

const char* simd_level_name(SimdLevel level) {
  const auto i = static_cast<size_t>(level);
  return i < levels.size() ? levels[i].name : "unknown";
}

bool simd_level_from_name(std::string_view name, SimdLevel* level) {
  for (const Level& l : levels) {
    if (name == l.name) {
      *level = l.level;
      return true;
    }
  }
  return false;
}

std::vector<SimdLevel> supported_simd_levels() {
  std::vector<SimdLevel> supported;
  for (const Level& l : levels)
    if (state().probe.usable[index_of(l.level)]) supported.push_back(l.level);
  return supported;
}

namespace detail {

const LevelKernels& level_kernels(SimdLevel level) {
  return all_levels().kernels[index_of(clamped(level))];
}

const LevelKernels& level_kernels() { return level_kernels(simd_level()); }

}  // namespace detail
}  // namespace zsprite
