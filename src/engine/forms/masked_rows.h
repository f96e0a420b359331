#pragma once
// Narrow pictures as masked rows, made from a set's form (form_build.h) at the first draw that
// asks for them (a string of text): each row of a picture at most masked_row_width columns wide
// is a bit mask of its drawn columns and, per palette slot, its colours laid out at their
// columns. A vector level then stores a row with one masked store (or one blend of the
// destination's row), where the span walk pays a short copy and a hard-to-predict branch for
// every span: the rows of small glyphs hold many spans of one to five pixels. Only the
// encodings that copy their spans ('Q', 'X') draw through them.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form_build.h"

namespace zsprite::detail {

constexpr int32_t masked_row_width = 16;
constexpr uint32_t no_masked_rows = UINT32_MAX;

struct MaskedRows {
  // Per picture of the form: its first row in `masks`, or no_masked_rows (no form, or wider
  // than masked_row_width).
  std::vector<uint32_t> first_row;
  // Per row: bit i set when picture column i is drawn.
  std::vector<uint16_t> masks;

  // The words of a slot's masked colours: masked_row_width a row, and a row of padding before
  // the first and after the last, so that a level may read a whole vector a few columns
  // before or after a row's.
  size_t colour_count() const { return (masks.size() + 2) * size_t(masked_row_width); }
  size_t bytes() const;
};

std::unique_ptr<MaskedRows> build_masked_rows(const SetForm& form);

// A slot's masked colours (colour_count() words) from its resolved colours (colours[k]: span
// pixel k of the form): row r's colour of column i at out[(r + 1) * masked_row_width + i], 0
// where the column is not drawn.
void resolve_masked_colours(const MaskedRows& rows, const SetForm& form, const uint16_t* colours,
                            uint16_t* out);

// The visible part of one picture's masked rows, settled before the first pixel.
struct MaskedRowsDraw {
  const uint16_t* masks;    // of the first visible row
  const uint16_t* colours;  // the first visible row's colour of picture column `left`
  uint8_t* dest;            // first visible row, at the destination of picture column `left`
  ptrdiff_t pitch;
  int32_t rows;     // visible rows, >= 1; colours masked_row_width words apart
  int32_t left;     // picture columns cut at the left: bits below it are not drawn
  int32_t columns;  // visible columns from dest, 1 .. masked_row_width
  // Columns of the clip window before dest and after the last visible column: a level that
  // loads and stores whole vectors of the destination keeps them inside the clip window.
  int32_t room_before, room_after;
};
using MaskedRowsFn = void (*)(const MaskedRowsDraw& d);

// The rule: each visible drawn column takes its colour, found bit by bit.
static inline void copy_masked_rows_plain(const MaskedRowsDraw& d) {
  uint8_t* row = d.dest;
  for (int32_t r = 0; r < d.rows; ++r, row += d.pitch) {
    uint16_t* const dst = reinterpret_cast<uint16_t*>(row);
    const uint16_t* const src = d.colours + ptrdiff_t{r} * masked_row_width;
    const uint32_t visible = (uint32_t{1} << d.columns) - 1;
    for (uint32_t mask = uint32_t{d.masks[r]} >> d.left & visible; mask; mask &= mask - 1) {
      const int i = std::countr_zero(mask);
      dst[i] = src[i];
    }
  }
}

}  // namespace zsprite::detail
