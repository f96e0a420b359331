// The changed rectangles of a frame: rectangles kept disjoint by merging each new one with
// every kept one it overlaps or touches, and the closest ones merged when there are too many.
//
// Each kept rectangle is the bounding box of some of the rectangles added, and the kept ones
// share no pixel, so together they cover no more area than the bounding box of all of them.
#include "zsprite/dirty_region.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace zsprite {
namespace {

// x0 <= X < x1, y0 <= Y < y1; every bound within [0, 2^31 - 1], so sizes fit an int32.
struct Box {
  int64_t x0, y0, x1, y1;
  int64_t area() const { return (x1 - x0) * (y1 - y0); }
};

constexpr int64_t kEdge = std::numeric_limits<int32_t>::max();

Box box_of(const TClip& c) { return {c.x, c.y, int64_t{c.x} + c.dx, int64_t{c.y} + c.dy}; }
TClip clip_of(const Box& b) {
  return {int32_t(b.x0), int32_t(b.y0), int32_t(b.x1 - b.x0), int32_t(b.y1 - b.y0)};
}

Box bounding(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Sharing a pixel, or an edge of some length; rectangles that meet only at a corner are apart.
bool overlap_or_touch(const Box& a, const Box& b) {
  if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) return false;  // apart
  return (a.y0 < b.y1 && b.y0 < a.y1) || (a.x0 < b.x1 && b.x0 < a.x1);
}

// Adds b to rects (disjoint), merging it with every rectangle it overlaps or touches, and the
// grown rectangle again with those it then reaches. The pass runs from the last rectangle
// kept, the likeliest partner (a sprite's old box comes just before its new one), and is run
// again only when a rectangle it found apart was checked against a rectangle that grew since.
void insert_merged(std::vector<TClip>& rects, const Box& added) {
  Box b = added;
  size_t n = rects.size();
  for (bool again = true; again;) {
    again = false;
    bool kept_some = false;
    for (size_t i = n; i-- > 0;) {
      const Box other = box_of(rects[i]);
      if (overlap_or_touch(b, other)) {
        b = bounding(b, other);
        rects[i] = rects[--n];  // a rectangle this pass has kept, or rects[i] itself
        again |= kept_some;
      } else {
        kept_some = true;
      }
    }
  }
  rects.resize(n);
  rects.push_back(clip_of(b));
}

}  // namespace

DirtyRegion::DirtyRegion(int32_t max_rects) : max_rects_(max_rects) {
  if (max_rects < 1) throw std::invalid_argument("DirtyRegion: max_rects < 1");
  rects_.reserve(size_t(std::min(max_rects, 256)) + 1);
}

void DirtyRegion::add(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  if (dx <= 0 || dy <= 0) return;
  const Box b{std::max<int64_t>(x, 0), std::max<int64_t>(y, 0),
              std::min<int64_t>(int64_t{x} + dx, kEdge), std::min<int64_t>(int64_t{y} + dy, kEdge)};
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
  insert_merged(rects_, b);
  // Too many: the pair whose bounding box adds the least area to theirs becomes that box.
  while (rects_.size() > size_t(max_rects_)) {
    size_t best_i = 0, best_j = 1;
    int64_t best_growth = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects_.size(); ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        const Box a = box_of(rects_[i]), c = box_of(rects_[j]);
        const int64_t growth = bounding(a, c).area() - a.area() - c.area();
        if (growth < best_growth) {
          best_growth = growth;
          best_i = i;
          best_j = j;
        }
      }
    const Box merged = bounding(box_of(rects_[best_i]), box_of(rects_[best_j]));
    rects_.erase(rects_.begin() + std::ptrdiff_t(best_j));
    rects_.erase(rects_.begin() + std::ptrdiff_t(best_i));
    insert_merged(rects_, merged);
  }
}

void DirtyRegion::clear() { rects_.clear(); }

}  // namespace zsprite
