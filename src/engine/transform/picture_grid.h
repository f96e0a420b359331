#pragma once
// Picture grids: one entry per picture pixel, row after row, for draws that take picture
// pixels in any order (rotation, shear), made once per set at its first such draw and kept
// with its drawing forms (form_cache.h), never written to a file.
//
//   'C', 'X'  one palette index a pixel; transparent pixels hold the picture's blank index, one
//             that no drawn pixel of it uses (a picture that uses all 256 has no grid)
//   'Q'       the stream itself (one index a pixel, 0 transparent): nothing is copied
//   'A'       one word a pixel: the colour word | the control byte << 16, 0 where transparent
//             (a pixel code's control byte has its top bit set, so no drawn word is 0)
//
// Grids hold no colours, so they serve every palette; a draw maps indices to colours through
// a table of 256 made per call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "transform/decoded_rect.h"
#include "zsprite/encodings.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// Pictures wider or taller than this have no grid: a draw steps picture coordinates, less the
// picture's corner, in 32 bits (2^17 per pixel).
constexpr uint32_t max_grid_side = 32768;

struct PicGrid {
  const uint8_t* data = nullptr;  // the stream it was made from; nullptr: no grid
  uint16_t dx = 0, dy = 0;
  // The smallest rectangle holding every pixel that draws (w 0: none does); a draw need not
  // walk the transparent margins around it.
  PictureRect drawn{0, 0, 0, 0};
  // The diagonals of the pixels that draw, when they cut enough of `drawn`'s corners to pay for
  // bounding each destination row by them too (an eighth of its area); else nullptr.
  const PictureDiagonals* diagonals() const { return cuts_corners ? &octagon : nullptr; }
  PictureDiagonals octagon{0, 0, 0, 0};
  bool cuts_corners = false;
  uint8_t blank = 0;                 // 'C', 'Q', 'X'
  const uint8_t* indices = nullptr;  // 'C', 'Q', 'X'
  const uint32_t* words = nullptr;   // 'A'
  // 'A': whether at least five in eight of the pieces of sixteen pixels inside the picture's
  // rows and columns (those between the first and last that hold a drawn pixel) hold one to
  // blend. A draw through the grid then blends every group it takes, instead of asking each:
  // where translucent pixels are scattered (noise, dithering) or fill regions (shadows, glows)
  // the answer changes too often or too rarely to be worth a branch, where they line the
  // picture's edges (anti-aliased outlines) it pays.
  bool blends_throughout = false;
};

struct SetGrids {
  uint8_t type = 0;
  std::vector<PicGrid> pics;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> words;

  size_t bytes() const;
};

// The grids of a set whose pictures are streams of this grammar; nullptr for mask runs, which
// hold no colours to keep.
std::unique_ptr<SetGrids> build_set_grids(const TPicSet& set, Grammar grammar);

}  // namespace zsprite::detail
