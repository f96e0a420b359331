#pragma once
// Kernel tables chosen by instruction-set level. A table is picked at its first use and again
// only after set_simd_level() changes the level, never per row or per pixel.
//
// Shared per-pixel helpers that instruction-set files include must be `static inline` (or
// live in an anonymous namespace) so that no copy compiled with wider flags is linked into
// code that runs on a processor without them.
#include "zsprite/cpu.h"

namespace zsprite::detail {

unsigned simd_generation();  // changes whenever the level changes

template <class Table>
class KernelTable {
 public:
  using Selector = Table (*)(SimdLevel);
  constexpr explicit KernelTable(Selector select) : select_(select) {}

  const Table& get() {
    unsigned now = simd_generation();
    if (generation_ != now) {
      table_ = select_(simd_level());
      generation_ = now;
    }
    return table_;
  }

 private:
  Selector select_;
  Table table_{};
  unsigned generation_ = ~0u;
};

}  // namespace zsprite::detail
