#pragma once
// The benchmark's pseudo-random generator: one 32-bit state, 0 at start, never seeded.
#include <cstdint>

namespace zsprite {

// An integer from 0 to n - 1 (n taken as unsigned); 0 for n = 0.
int32_t random_int(int32_t n);
uint32_t random_state();
void set_random_state(uint32_t state);

}  // namespace zsprite
