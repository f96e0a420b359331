#pragma once
// The changed rectangles of a frame, and the copy of only those rectangles to the window.
//
// A DirtyRegion collects the rectangles a frame changes (the boxes of its draws, pastes and
// fills) and keeps them as a few rectangles that share no pixel. A frame that moved three
// sprites then copies and sends those few rectangles instead of the whole window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

class ZSPRITE_API DirtyRegion {
 public:
  /// Keeps at most max_rects rectangles; throws std::invalid_argument for max_rects < 1.
  explicit DirtyRegion(int32_t max_rects = 32);

  /// Adds the pixels x <= X < x + dx, y <= Y < y + dy that lie at 0 <= X, Y < 2^31 - 1 (the
  /// positions a surface can have). Rectangles with dx or dy <= 0 are ignored.
  void add(int32_t x, int32_t y, int32_t dx, int32_t dy);
  /// Forgets every rectangle.
  void clear();

  /// Pairwise disjoint rectangles, at most max_rects, with positive sizes. They cover every
  /// pixel added since the last clear and no more area than the bounding box of what was
  /// added. A rectangle that overlaps or touches one kept is merged with it (into their
  /// bounding box); when more than max_rects remain, the two whose bounding box adds the least
  /// area are merged, until max_rects are left.
  const std::vector<TClip>& rects() const { return rects_; }

 private:
  std::vector<TClip> rects_;
  int32_t max_rects_;
};

/// Copies the pixels that paste_layer2win(layer, win) copies whose layer position lies in one
/// of the count rectangles, and leaves every other pixel of the window as it was. Rectangles
/// may overlap and lie partly or wholly outside what paste_layer2win copies. Raises
/// ELayerException "paste_layer2win_rects: layer=nil", "... win=nil", "... len=0" (as
/// paste_layer2win does) and "... rects=nil" for null rects with count above 0.
ZSPRITE_API void paste_layer2win_rects(TLayer* layer, TWin* win, const TClip* rects,
                                       std::size_t count);

}  // namespace zsprite
