// The benchmark's pseudo-random generator: a 32-bit linear congruential state, 0 at start.
#include "random.h"

namespace zsprite {
namespace {
RandomSequence global{0};
}

int32_t random_int(int32_t n) { return global.next(n); }

uint32_t random_state() { return global.state; }
void set_random_state(uint32_t new_state) { global.state = new_state; }

// k draws map s to a_k s + c_k; the map of 2k draws is that of k applied twice, so the binary
// digits of `draws` pick which powers of the one-draw map to compose.
uint32_t random_state_after(uint32_t state, uint64_t draws) {
  // the map of 2^i draws
  uint32_t times = RandomSequence::multiplier, plus = RandomSequence::increment;
  for (; draws != 0; draws >>= 1) {
    if (draws & 1) state = state * times + plus;
    plus = plus * times + plus;
    times *= times;
  }
  return state;
}

}  // namespace zsprite
