// Narrow pictures' masked rows: what the builder and a slot's colours make of a set's form, and
// every level's kernel against the plain rule.
#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/form_cache.h"
#include "engine/forms/masked_rows.h"
#include "engine/levels/level_kernels.h"
#include "masked_rows_checks.h"
#include "simd_levels.h"
#include "zsprite/cpu.h"

namespace zsprite {
namespace {

class MaskedRowKernel : public test::EveryLevel {};

TEST_P(MaskedRowKernel, MatchesPlainForEveryCutAndRoom) {
  test::expect_masked_rows_match_plain(detail::level_kernels(GetParam()).masked_rows,
                                       simd_level_name(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, MaskedRowKernel, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

// A form of two pictures by hand: one 5 columns wide with two spans in its first row and none
// in its second, one 17 wide (too wide for masked rows).
TEST(MaskedRows, MasksAndColoursFollowTheSpans) {
  using namespace detail;
  static const uint8_t stream[1] = {0};
  SetForm form;
  form.pics = {PicForm{stream, 5, 2, 0, 0}, PicForm{stream, 17, 1, 3, 0}};
  form.row_first = {0, 2, 2, 2, 3};
  form.spans = {FormSpan{0, 2, 0}, FormSpan{3, 2, 2}, FormSpan{0, 17, 4}};
  const auto rows = build_masked_rows(form);
  ASSERT_EQ(rows->first_row, (std::vector<uint32_t>{0, no_masked_rows}));
  EXPECT_EQ(rows->masks, (std::vector<uint16_t>{0b11011, 0}));
  std::vector<uint16_t> colours(21);
  for (size_t k = 0; k < colours.size(); ++k) colours[k] = uint16_t(100 + k);
  std::vector<uint16_t> out(rows->colour_count(), 0xAAAA);
  resolve_masked_colours(*rows, form, colours.data(), out.data());
  std::vector<uint16_t> want(rows->colour_count(), 0);
  const size_t row0 = masked_row_width;
  want[row0 + 0] = 100, want[row0 + 1] = 101, want[row0 + 3] = 102, want[row0 + 4] = 103;
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace zsprite
