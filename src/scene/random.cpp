// The benchmark's pseudo-random generator: a 32-bit linear congruential state, 0 at start.
#include "random.h"

namespace zsprite {
namespace {
uint32_t state = 0;
}

// state <- state * 134775813 + 1 (mod 2^32); the draw is the upper half of state * n.
int32_t random_int(int32_t n) {
  state = state * 134775813u + 1u;
  return static_cast<int32_t>((uint64_t{state} * static_cast<uint32_t>(n)) >> 32);
}

uint32_t random_state() { return state; }
void set_random_state(uint32_t new_state) { state = new_state; }

}  // namespace zsprite
