/*
 * Finds the highest instruction-set level the processor supports and keeps the level in force,
 * which the environment may lower at the start and set_simd_level() may change later. Both sit in
 * one state, built at its first use. Each real change bumps a generation number, by which
 * KernelTable sees that its table is stale.
 */
#include <cstdlib>

#include "dispatch.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

SimdLevel probe_processor() {
#if defined(ZSPRITE_X86)
  __builtin_cpu_init();
  // libgcc's probe also checks that the OS saves the wider registers (XGETBV).
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) return SimdLevel::avx2;
  return SimdLevel::sse2;  // part of every x86-64
#else
  return SimdLevel::scalar;
#endif
}

SimdLevel level_from_environment(SimdLevel best) {
  const char* wanted = std::getenv("ZSPRITE_SIMD");
  SimdLevel level;
  if (!wanted || !simd_level_from_name(wanted, &level)) return best;  // programs report bad names
  // The variable can only lower the level: "avx2" on an sse2 processor still gives sse2.
  return level < best ? level : best;
}

struct State {
  SimdLevel detected = probe_processor();
  // Must stay declared after detected, which it reads: members are initialised in declaration
  // order.
  SimdLevel current = level_from_environment(detected);
  unsigned generation = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

SimdLevel detected_simd_level() { return state().detected; }
SimdLevel simd_level() { return state().current; }

void set_simd_level(SimdLevel level) {
  State& s = state();
  SimdLevel clamped = level < s.detected ? level : s.detected;
  // Setting the level already in force leaves the generation alone, so no kernel table is
  // refilled.
  if (clamped != s.current) {
    s.current = clamped;
    ++s.generation;
  }
}

const char* simd_level_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::scalar: return "scalar";
    case SimdLevel::sse2: return "sse2";
    case SimdLevel::avx2: return "avx2";
  }
  return "unknown";
}

bool simd_level_from_name(std::string_view name, SimdLevel* level) {
  for (SimdLevel each : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2}) {
    if (name == simd_level_name(each)) {
      *level = each;
      return true;
    }
  }
  return false;
}

std::vector<SimdLevel> supported_simd_levels() {
  std::vector<SimdLevel> levels;
  // Counts on the enumerators running upwards from 0 without gaps.
  for (int i = 0; i <= static_cast<int>(detected_simd_level()); ++i)
    levels.push_back(static_cast<SimdLevel>(i));
  return levels;
}

namespace detail {
unsigned simd_generation() { return state().generation; }
}  // namespace detail

}  // namespace zsprite
