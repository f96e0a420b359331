#pragma once
// Changed rectangles added by the drawing calls themselves: while a DirtyRecorder lives, the
// draws of its thread into its layer add to its region the box of the pixels they may change.
#include "zsprite/dirty_region.h"
#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// While alive, every call of this thread that draws into `layer` (draw_pic, draw_pic_ex,
/// draw_text and draw_text_wrapped, fill_rect, draw_rect, draw_hline, draw_vline, draw_line,
/// clear_layer, paste_zlayer2layer, paste_win2layer) adds to `region` a box holding every pixel
/// it may change, cut to the layer's clip window. Recorders may be nested, for one layer or
/// several: each records its own layer's draws. They must end in the reverse order of their
/// making (as scoped objects do). A call into another layer, or of another thread, records
/// nothing; with no recorder alive a call pays one test.
class ZSPRITE_API DirtyRecorder {
 public:
  DirtyRecorder(const TLayer* layer, DirtyRegion& region);
  ~DirtyRecorder();
  DirtyRecorder(const DirtyRecorder&) = delete;
  DirtyRecorder& operator=(const DirtyRecorder&) = delete;

  const TLayer* layer() const { return layer_; }
  DirtyRegion& region() const { return *region_; }
  const DirtyRecorder* outer() const { return outer_; }

 private:
  const TLayer* layer_;
  DirtyRegion* region_;
  const DirtyRecorder* outer_;
};

}  // namespace zsprite
