// Building picture grids: each picture's stream read once, row by row, into the records of
// decoded_rect.h by its grammar's reader.
#include "transform/picture_grid.h"

#include <algorithm>
#include <array>
#include <climits>

#include "transform/decoded_rect.h"
#include "transform/grid_rows.h"

namespace zsprite::detail {
namespace {

// The largest picture given a grid, as for drawing forms: building reads it row by row, but
// its grid is as large as its pixels.
constexpr uint64_t max_grid_pixels = uint64_t{1} << 26;

bool grid_fits(const TPic& pic) {
  return pic.dx <= max_grid_side && pic.dy <= max_grid_side &&
         uint64_t{pic.dx} * pic.dy <= max_grid_pixels;
}

uint16_t same_colour(uint16_t c, const void*) { return c; }

// The bounding rectangle and diagonals of the pixels that draw, one at a time.
struct DrawnBounds {
  int32_t i0 = INT32_MAX, j0 = INT32_MAX, i1 = -1, j1 = -1;
  PictureDiagonals diagonals{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
  void add(int32_t i, int32_t j) {
    i0 = std::min(i0, i), i1 = std::max(i1, i);
    j0 = std::min(j0, j), j1 = std::max(j1, j);
    diagonals.sum_lo = std::min(diagonals.sum_lo, i + j);
    diagonals.sum_hi = std::max(diagonals.sum_hi, i + j);
    diagonals.diff_lo = std::min(diagonals.diff_lo, i - j);
    diagonals.diff_hi = std::max(diagonals.diff_hi, i - j);
  }
  PictureRect rect() const {
    return i1 < 0 ? PictureRect{0, 0, 0, 0} : PictureRect{i0, j0, i1 - i0 + 1, j1 - j0 + 1};
  }
  void record(PicGrid& out) const {
    out.drawn = rect();
    if (i1 < 0) return;
    out.octagon = diagonals;
    // The four corner triangles the diagonals cut from the rectangle (their overlaps counted
    // twice, which only matters for pictures that are mostly corners).
    // A corner's triangle has legs of the diagonal's distance from the corner: half its square.
    const auto square = [](int64_t n) { return n * n; };
    const int64_t twice_cut =
        square(diagonals.sum_lo - (i0 + j0)) + square(i1 + j1 - diagonals.sum_hi) +
        square(diagonals.diff_lo - (i0 - j1)) + square(i1 - j0 - diagonals.diff_hi);
    const int64_t area = int64_t{i1 - i0 + 1} * (j1 - j0 + 1);
    out.cuts_corners = twice_cut * 8 >= area * 2;
  }
};

// Appends one picture's grid of palette indices (palette runs); false when every index is
// drawn somewhere, leaving no blank one.
bool append_index_grid(SetGrids& grids, const TPic& pic, PicGrid& out,
                       std::vector<DecodedPixel>& row) {
  std::array<uint16_t, 256> identity;
  for (size_t k = 0; k < identity.size(); ++k) identity[k] = uint16_t(k);
  const size_t first = grids.indices.size();
  grids.indices.resize(first + size_t(pic.dx) * pic.dy);
  uint8_t* to = grids.indices.data() + first;
  std::array<bool, 256> used{};
  bool transparent = false;
  DrawnBounds bounds;
  const PaletteRecords indices{nullptr, identity.data()};
  PaletteRunReader reader{pic.data};
  row.resize(pic.dx);
  for (uint32_t j = 0; j < pic.dy; ++j) {
    take_records(reader, indices, pic.dx, row.data());
    for (uint32_t i = 0; i < pic.dx; ++i, ++to) {
      *to = uint8_t(row[i].colour);
      if (row[i].draws) {
        used[row[i].colour] = true;
        bounds.add(int32_t(i), int32_t(j));
      } else {
        transparent = true;
      }
    }
  }
  size_t blank = 0;
  while (blank < used.size() && used[blank]) ++blank;
  if (blank == used.size()) {
    grids.indices.resize(first);
    return false;
  }
  if (transparent) {
    // A second pass marks the transparent pixels, now that the blank index is known.
    to = grids.indices.data() + first;
    PaletteRunReader again{pic.data};
    for (uint32_t j = 0; j < pic.dy; ++j) {
      take_records(again, indices, pic.dx, row.data());
      for (uint32_t i = 0; i < pic.dx; ++i, ++to)
        if (!row[i].draws) *to = uint8_t(blank);
    }
  }
  out.blank = uint8_t(blank);
  bounds.record(out);
  return true;
}

// The pieces of sixteen pixels along each of `lines` lines of `length` pixels (pixel k of line l
// at words[l * line_step + k * pixel_step]) that lie between the line's first and last piece
// holding a drawn pixel and hold one themselves: how many, and how many of them hold one that
// blends.
struct PieceCount {
  int64_t inner = 0, blending = 0;
};
PieceCount count_inner_pieces(const uint32_t* words, uint32_t lines, uint32_t length,
                              size_t line_step, size_t pixel_step) {
  constexpr uint32_t piece = 16;
  PieceCount c;
  for (uint32_t l = 0; l < lines; ++l) {
    int64_t drawn = 0, blending = 0;  // of the pieces after the first drawn one
    bool first_seen = false, last_blends = false;
    for (uint32_t k0 = 0; k0 < length; k0 += piece) {
      bool draws = false, blends = false;
      for (uint32_t k = k0; k < std::min(length, k0 + piece); ++k) {
        const uint32_t w = words[l * line_step + k * pixel_step];
        draws |= w != 0;
        blends |= ((w >> 24) & weight_flag_bits) != 0;
      }
      if (!draws) continue;
      if (first_seen) drawn += 1, blending += blends;
      first_seen = true;
      last_blends = blends;
    }
    // The last drawn piece is not inside either.
    if (drawn > 0) drawn -= 1, blending -= last_blends;
    c.inner += drawn;
    c.blending += blending;
  }
  return c;
}

bool blends_throughout(const uint32_t* words, uint32_t dx, uint32_t dy) {
  const PieceCount across = count_inner_pieces(words, dy, dx, dx, 1);
  const PieceCount down = count_inner_pieces(words, dx, dy, 1, dx);
  auto most = [](const PieceCount& c) { return 8 * c.blending >= 5 * c.inner; };
  // Too few pieces inside to tell: keep asking.
  if (across.inner + down.inner < 8) return false;
  return (across.inner == 0 || most(across)) && (down.inner == 0 || most(down));
}

void append_word_grid(SetGrids& grids, const TPic& pic, PicGrid& out,
                      std::vector<DecodedPixel>& row) {
  const size_t first = grids.words.size();
  grids.words.resize(first + size_t(pic.dx) * pic.dy);
  uint32_t* to = grids.words.data() + first;
  DrawnBounds bounds;
  const AlphaRecords words{nullptr, same_colour, nullptr};
  AlphaRunReader reader{pic.data};
  row.resize(pic.dx);
  for (uint32_t j = 0; j < pic.dy; ++j) {
    take_records(reader, words, pic.dx, row.data());
    for (uint32_t i = 0; i < pic.dx; ++i, ++to) {
      *to = row[i].draws ? alpha_grid_word(row[i].colour, row[i].control) : 0;
      if (row[i].draws) bounds.add(int32_t(i), int32_t(j));
    }
  }
  bounds.record(out);
  out.blends_throughout = blends_throughout(grids.words.data() + first, pic.dx, pic.dy);
}

void record_drawn_indices(const TPic& pic, PicGrid& out) {
  DrawnBounds bounds;
  for (uint32_t j = 0; j < pic.dy; ++j)
    for (uint32_t i = 0; i < pic.dx; ++i)
      if (is_drawn_index(pic.data[size_t(j) * pic.dx + i])) bounds.add(int32_t(i), int32_t(j));
  bounds.record(out);
}

}  // namespace

size_t SetGrids::bytes() const {
  return sizeof(*this) + pics.capacity() * sizeof(PicGrid) + indices.capacity() +
         words.capacity() * sizeof(uint32_t);
}

std::unique_ptr<SetGrids> build_set_grids(const TPicSet& set, Grammar grammar) {
  if (grammar == Grammar::mask_runs) return nullptr;
  auto grids = std::make_unique<SetGrids>();
  grids->type = set.pic_type;
  grids->pics.resize(set.pics.size());
  std::vector<size_t> at(set.pics.size(), 0);
  std::vector<DecodedPixel> row;
  for (size_t n = 0; n < set.pics.size(); ++n) {
    const TPic& pic = set.pics[n];
    PicGrid& g = grids->pics[n];
    if (!pic.data || !grid_fits(pic)) continue;
    switch (grammar) {
      case Grammar::raw_indices:
        g.indices = pic.data;
        record_drawn_indices(pic, g);
        break;
      case Grammar::alpha_runs:
        at[n] = grids->words.size();
        append_word_grid(*grids, pic, g, row);
        break;
      case Grammar::palette_runs:
        at[n] = grids->indices.size();
        if (!append_index_grid(*grids, pic, g, row)) continue;
        break;
      case Grammar::mask_runs: break;
    }
    g.data = pic.data;
    g.dx = pic.dx;
    g.dy = pic.dy;
  }
  grids->indices.shrink_to_fit();
  grids->words.shrink_to_fit();
  // The arrays are final: point each grid into them.
  for (size_t n = 0; n < grids->pics.size(); ++n) {
    PicGrid& g = grids->pics[n];
    if (!g.data) continue;
    if (grammar == Grammar::alpha_runs) g.words = grids->words.data() + at[n];
    if (grammar == Grammar::palette_runs) g.indices = grids->indices.data() + at[n];
  }
  return grids;
}

}  // namespace zsprite::detail
