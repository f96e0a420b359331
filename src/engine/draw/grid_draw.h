#pragma once
// Rotated and sheared draws through picture grids (picture_grid.h): each destination row is cut
// to the columns whose picture pixel lies in the source rectangle (RowColumns, settled once a
// draw), and the level's row kernel (grid_rows.h) samples the grid along it; where the rows'
// bounds fit 64 bits, the level walks every row itself (GridRowsWalk).
#include "draw/transformed_plan.h"

namespace zsprite::detail {

// The plan's grid_rows path, through plan.grid.
void draw_grid_rows(const TransformedPlan& plan);

}  // namespace zsprite::detail
