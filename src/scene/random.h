#pragma once
// The benchmark's pseudo-random generator: one 32-bit state, 0 at start, never seeded.
#include <cstdint>

namespace zsprite {

/// An integer from 0 to n - 1 (n taken as unsigned); 0 for n = 0. Advances the state.
int32_t random_int(int32_t n);
/// The generator's state, for a test to save.
uint32_t random_state();
/// Sets the generator's state: 0 replays the sequence of a fresh program.
void set_random_state(uint32_t state);

}  // namespace zsprite
