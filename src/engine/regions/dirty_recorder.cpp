// DirtyRecorder (zsprite/dirty_recorder.h): the recorders of a thread as a stack, and the box a
// drawing call hands them cut to the layer's clip window.
#include <algorithm>

#include "regions/dirty_recording.h"

namespace zsprite {
namespace detail {

thread_local constinit const DirtyRecorder* thread_recorders [[gnu::tls_model("initial-exec")]] =
    nullptr;

void record_changed_box(const TLayer* layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        ChangeBounds bounds) {
  if (!layer) return;
  int64_t cx0 = 0, cy0 = 0, cx1 = int64_t{layer->dx} - 1, cy1 = int64_t{layer->dy} - 1;
  if (layer->clip && bounds == ChangeBounds::clip_window) {
    const TClip& c = *layer->clip;
    cx0 = std::max<int64_t>(cx0, c.x), cy0 = std::max<int64_t>(cy0, c.y);
    cx1 = std::min<int64_t>(cx1, int64_t{c.x} + c.dx - 1);
    cy1 = std::min<int64_t>(cy1, int64_t{c.y} + c.dy - 1);
  }
  x0 = std::max(x0, cx0), y0 = std::max(y0, cy0), x1 = std::min(x1, cx1), y1 = std::min(y1, cy1);
  if (x0 > x1 || y0 > y1) return;
  for (const DirtyRecorder* r = thread_recorders; r; r = r->outer())
    if (r->layer() == layer)
      r->region().add(int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1));
}

}  // namespace detail

DirtyRecorder::DirtyRecorder(const TLayer* layer, DirtyRegion& region)
    : layer_(layer), region_(&region), outer_(detail::thread_recorders) {
  detail::thread_recorders = this;
}

DirtyRecorder::~DirtyRecorder() { detail::thread_recorders = outer_; }

}  // namespace zsprite
