#pragma once
// Rotated and sheared draws through picture grids (picture_grid.h): each destination row is cut
// to the columns whose picture pixel lies in the source rectangle (RowColumns, settled once a
// draw), and the level's row kernel (grid_rows.h) samples the grid along it; where the rows'
// bounds fit 64 bits, the level walks every row itself (GridRowsWalk).
#include <cstdint>

#include "transform/pixel_effects.h"
#include "transform/transform_walk.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

struct GridDraw {
  const TPicSet& set;
  uint16_t pic_id;  // checked by the caller
  const TransformedDraw& draw;
  PictureRect source;       // not empty, inside the picture
  const uint16_t* palette;  // 'C', 'Q', 'X': the colours drawn, modulated already
  unsigned opacity;         // 1..32
  Modulation modulation;    // 'A': applied to the colour words
  bool mode565;
};

// Draws through the picture's grid, made now if the set has none yet; false when it has none
// (drawing forms off, 'M' or 'S', or a picture without a grid), for the caller to draw
// otherwise.
bool draw_through_grid(const GridDraw& g);

}  // namespace zsprite::detail
