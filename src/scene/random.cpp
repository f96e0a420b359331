// The benchmark's pseudo-random generator: a 32-bit linear congruential state, 0 at start.
#include "random.h"

namespace zsprite {
namespace {
RandomSequence global{0};
}

int32_t random_int(int32_t n) { return global.next(n); }

uint32_t random_state() { return global.state; }
void set_random_state(uint32_t new_state) { global.state = new_state; }

namespace {

// The map of `draws` draws, s -> times s + plus. k draws map s to a_k s + c_k; the map of 2k
// draws is that of k applied twice, so the binary digits of `draws` pick which powers of the
// one-draw map to compose.
struct DrawMap {
  uint32_t times = 1, plus = 0;

  explicit DrawMap(uint64_t draws) {
    // the map of 2^i draws
    uint32_t power_times = RandomSequence::multiplier, power_plus = RandomSequence::increment;
    for (; draws != 0; draws >>= 1) {
      if (draws & 1) {
        times *= power_times;
        plus = plus * power_times + power_plus;
      }
      power_plus = power_plus * power_times + power_plus;
      power_times *= power_times;
    }
  }
  uint32_t operator()(uint32_t state) const { return state * times + plus; }
};

}  // namespace

uint32_t random_state_after(uint32_t state, uint64_t draws) { return DrawMap(draws)(state); }

RandomStride::RandomStride(uint32_t from, uint64_t first, uint64_t stride)
    : state(random_state_after(from, first)) {
  const DrawMap map(stride);
  times = map.times;
  plus = map.plus;
}

}  // namespace zsprite
