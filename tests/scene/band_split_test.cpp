#include <gtest/gtest.h>

#include <vector>

#include "band_split.h"

namespace zsprite {
namespace {

std::vector<int32_t> rows_of(const BandSplit& split) {
  std::vector<int32_t> rows;
  for (int32_t b = 0; b < split.bands(); ++b) rows.push_back(split.rows(b));
  return rows;
}

TEST(BandSplit, StartsEvenAndKeepsARowABand) {
  struct Case {
    int32_t height, bands;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {600, 2, {300, 300}}, {451, 2, {225, 226}}, {10, 4, {2, 3, 2, 3}},
      {3, 7, {1, 1, 1}},    {0, 2, {0}},          {600, 0, {600}},
  };
  for (const Case& c : cases) {
    BandSplit split;
    split.reset(c.height, c.bands);
    EXPECT_EQ(rows_of(split), c.rows) << c.height << " rows, " << c.bands << " bands";
    EXPECT_EQ(split.height(), c.height);
  }
}

// A band that took longer for its rows gives rows to the others: halfway toward equal times, by
// at most an eighth of its rows a run; equal times, or a band that shows none, move nothing.
TEST(BandSplit, MovesRowsTowardEqualTimes) {
  BandSplit split;
  split.reset(600, 2);
  split.even_out({1000, 1000});
  EXPECT_EQ(rows_of(split), (std::vector<int32_t>{300, 300}));
  split.even_out({1000, 0});
  EXPECT_EQ(rows_of(split), (std::vector<int32_t>{300, 300}));

  // band 1 a tenth slower: equal times at 314.3 and 285.7 rows; halfway there
  split.even_out({1000, 1100});
  EXPECT_EQ(rows_of(split), (std::vector<int32_t>{307, 293}));

  // one band ten times as slow once: it gives an eighth of its rows, no more
  split.reset(600, 2);
  split.even_out({1000, 10000});
  EXPECT_EQ(rows_of(split), (std::vector<int32_t>{338, 262}));

  // steady speeds: the split settles where the times are equal
  split.reset(600, 3);
  const double rows_a_unit[] = {1.0, 0.5, 1.0};  // band 1 half as fast
  for (int run = 0; run < 30; ++run) {
    std::vector<uint64_t> busy;
    for (int32_t b = 0; b < 3; ++b)
      busy.push_back(static_cast<uint64_t>(1000 * split.rows(b) / rows_a_unit[b]));
    split.even_out(busy);
  }
  const std::vector<int32_t> settled = rows_of(split);
  EXPECT_NEAR(settled[0], 240, 1);
  EXPECT_NEAR(settled[1], 120, 1);
  EXPECT_NEAR(settled[2], 240, 1);
  EXPECT_EQ(settled[0] + settled[1] + settled[2], 600);
}

// However uneven the times, every band keeps a row and the rows add up to the height.
TEST(BandSplit, NeverEmptiesABand) {
  BandSplit split;
  split.reset(5, 4);
  for (int run = 0; run < 50; ++run) split.even_out({1, 1000000, 1000000, 1});
  int32_t total = 0;
  for (int32_t b = 0; b < split.bands(); ++b) {
    EXPECT_GE(split.rows(b), 1) << b;
    total += split.rows(b);
  }
  EXPECT_EQ(total, 5);
}

}  // namespace
}  // namespace zsprite
