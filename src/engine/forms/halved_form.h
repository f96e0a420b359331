#pragma once
// Drawing forms at half size, made from a set's form (form_build.h) at its first draw at half
// size: a draw whose matrix is 131072 on the diagonal takes every other column of every other
// row, so for each picture and each parity p of its columns the pixels of columns 2 i + p are
// kept as spans of "half columns" i, with their rows stored even picture rows first, then odd
// ones: the rows one draw takes lie one after the other, and the level's form walks draw them
// as they draw a picture whole (form_layout.h). Only the encodings that read a palette have
// them: their colours come per palette slot, each half span's pixels taken from the set's
// form's colours at `source` and every second one after it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form_build.h"

namespace zsprite::detail {

struct HalvedPic {
  // This picture's row_first entries for column parity p: its dy + 1 entries from here, for its
  // rows in the order 0, 2, 4 ..., 1, 3, 5 ...
  uint32_t first_row[2] = {0, 0};
};

struct HalvedForm {
  std::vector<HalvedPic> pics;  // as the form's: a picture without a form has none
  std::vector<uint32_t> row_first;
  std::vector<FormSpan> spans;  // x and n in half columns, `at` into the halved colours
  std::vector<uint32_t> source;  // per span: the form's colour index of its first pixel
  uint32_t colour_count = 0;     // pixels of every span: the size of a slot's halved colours

  size_t bytes() const;
};

// The half columns of a picture dx wide whose columns have parity p, and the rows of a
// picture dy high of row parity q: (n - p + 1) / 2.
constexpr int64_t halved_count(int64_t n, int64_t parity) { return (n - parity + 1) / 2; }

// The halved form of a set's form of an encoding that reads a palette.
std::unique_ptr<HalvedForm> build_halved_form(const SetForm& form);

// A slot's halved colours from its resolved colours (colours[k]: span pixel k of the form).
void resolve_halved_colours(const HalvedForm& halved, const uint16_t* colours, uint16_t* out);

}  // namespace zsprite::detail
