#pragma once
// Kernel tables chosen by instruction-set level. A table is picked at its first use and again
// only after set_simd_level() changes the level, never per row or per pixel.
//
// Shared per-pixel helpers that instruction-set files include must be `static inline` (or
// live in an anonymous namespace) so that no copy compiled with wider flags is linked into
// code that runs on a processor without them.
#include <atomic>
#include <mutex>

#include "zsprite/cpu.h"

namespace zsprite::detail {

unsigned simd_generation();  // changes whenever the level changes

// The factories of the x86 levels, or none: their files are built only on x86, so other
// processors must not name them. Use as KernelTable<T> t(scalar, ZSPRITE_X86_KERNELS(f_sse2,
// f_avx2)).
#if defined(ZSPRITE_X86)
#define ZSPRITE_X86_KERNELS(sse2, avx2) (sse2), (avx2)
#else
#define ZSPRITE_X86_KERNELS(sse2, avx2) nullptr, nullptr
#endif

// One table per level: the highest level that is in force and has kernels wins. A level
// without a factory falls back to the one below it.
template <class Table>
class KernelTable {
 public:
  using Factory = Table (*)();
  constexpr KernelTable(Factory scalar, Factory sse2, Factory avx2)
      : scalar_(scalar), sse2_(sse2), avx2_(avx2) {}

  // Threads that make their first draws at the same moment all get a whole table: the first
  // one in fills it under the lock, and the generation is published after the table.
  const Table& get() {
    const unsigned now = simd_generation();
    if (generation_.load(std::memory_order_acquire) != now) refresh(now);
    return table_;
  }

  Table for_level(SimdLevel level) const {
    if (avx2_ && level >= SimdLevel::avx2) return avx2_();
    if (sse2_ && level >= SimdLevel::sse2) return sse2_();
    return scalar_();
  }

 private:
  void refresh(unsigned now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation_.load(std::memory_order_relaxed) == now) return;
    table_ = for_level(simd_level());
    generation_.store(now, std::memory_order_release);
  }

  Factory scalar_, sse2_, avx2_;
  Table table_{};
  std::atomic<unsigned> generation_{~0u};
  std::mutex mutex_;
};

}  // namespace zsprite::detail
