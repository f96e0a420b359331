#include <gtest/gtest.h>

#include <vector>

#include "random.h"

namespace zsprite {
namespace {

// From state 0: state <- state * 134775813 + 1 (mod 2^32), draw = (state * n) >> 32.
TEST(Random, FirstDrawsFromStateZeroFollowTheFormula) {
  set_random_state(0);
  struct Draw {
    int32_t n;
    uint32_t state;
    int32_t value;
  };
  const Draw draws[] = {
      {200, 1u, 0},             // 1 * 200 < 2^32
      {576, 134775814u, 18},    // 134775814 * 576 = 77630868864; / 2^32 = 18.07
      {776, 3698175007u, 668},  // 3698175007 * 776 = 2869783805432; / 2^32 = 668.2
      {400, 870078620u, 81},    // 870078620 * 400 = 348031448000; / 2^32 = 81.03
      {0, 1172187917u, 0},      // n = 0 gives 0 but still advances the state
      {100, 2884733762u, 67},   // 2884733762 * 100 = 288473376200; / 2^32 = 67.17
  };
  for (const Draw& d : draws) {
    EXPECT_EQ(random_int(d.n), d.value) << "n=" << d.n;
    EXPECT_EQ(random_state(), d.state) << "n=" << d.n;
  }
}

TEST(Random, StateCanBeSavedAndReplayed) {
  set_random_state(12345);
  int32_t a = random_int(1000), b = random_int(1000);
  set_random_state(12345);
  EXPECT_EQ(random_int(1000), a);
  EXPECT_EQ(random_int(1000), b);
  // n is taken as unsigned: -1 is 2^32 - 1, so the draw is the state just before the shift.
  set_random_state(0);
  EXPECT_EQ(random_int(-1), 0);
  EXPECT_EQ(static_cast<uint32_t>(random_int(-1)), 134775814u - 1u);
}

// Skipping ahead lands where that many draws land, and a sequence held by its user makes the
// draws random_int makes.
TEST(Random, SkippingAndReplayingMatchTheDraws) {
  for (uint32_t start : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    set_random_state(start);
    RandomSequence replay{start};
    for (uint64_t draws = 0; draws <= 9000; ++draws) {
      ASSERT_EQ(random_state_after(start, draws), random_state()) << start << ", " << draws;
      ASSERT_EQ(replay.next(777), random_int(777)) << start << ", " << draws;
    }
  }
}

// k strides started on k consecutive states draw the sequence's numbers between them, in turn.
TEST(Random, StridesSideBySideDrawTheSequence) {
  for (uint32_t start : {0u, 12345u, 0xFFFFFFFFu}) {
    for (uint64_t k : {1u, 2u, 3u, 7u}) {
      RandomSequence one_by_one{start};
      std::vector<RandomStride> strides;
      for (uint64_t lane = 0; lane < k; ++lane) strides.emplace_back(start, lane + 1, k);
      for (int i = 0; i < 3000; ++i) {
        RandomStride& lane = strides[static_cast<size_t>(i) % k];
        ASSERT_EQ(lane.draw(577), one_by_one.next(577)) << start << ", k " << k << ", draw " << i;
        lane.step();
      }
    }
  }
}

}  // namespace
}  // namespace zsprite
