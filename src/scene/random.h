#pragma once
// The benchmark's pseudo-random generator: one 32-bit state, 0 at start, never seeded.
#include <cstdint>

namespace zsprite {

/// The generator's sequence from a given state, held by its user: several threads can each
/// replay the same draws that random_int makes from that state, without sharing it.
struct RandomSequence {
  static constexpr uint32_t multiplier = 134775813u, increment = 1u;
  uint32_t state;

  /// What random_int(n) gives from this state; advances it: state <- state * multiplier +
  /// increment (mod 2^32), and the draw is the upper half of state * n.
  int32_t next(int32_t n) {
    state = state * multiplier + increment;
    return static_cast<int32_t>((uint64_t{state} * static_cast<uint32_t>(n)) >> 32);
  }
};

/// Every k-th draw of the sequence, each in one step: the map of k draws (s -> a_k s + c_k) is
/// composed once, so that k strides that start on k consecutive states draw the sequence's
/// numbers side by side instead of one after another.
struct RandomStride {
  uint32_t state, times, plus;

  /// Starts at the state `first` draws on from `from`, stepping `stride` draws at a time.
  RandomStride(uint32_t from, uint64_t first, uint64_t stride);
  /// The draw this state gives, as RandomSequence::next(n) gives it on arriving here.
  int32_t draw(int32_t n) const {
    return static_cast<int32_t>((uint64_t{state} * static_cast<uint32_t>(n)) >> 32);
  }
  /// On to the state `stride` draws later.
  void step() { state = state * times + plus; }
};

/// An integer from 0 to n - 1 (n taken as unsigned); 0 for n = 0. Advances the state.
int32_t random_int(int32_t n);
/// The generator's state, for a test to save.
uint32_t random_state();
/// Sets the generator's state: 0 replays the sequence of a fresh program.
void set_random_state(uint32_t state);
/// The state after `draws` draws from `state`, in about log2(draws) steps.
uint32_t random_state_after(uint32_t state, uint64_t draws);

}  // namespace zsprite
