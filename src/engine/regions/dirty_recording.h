#pragma once
// The drawing calls' side of DirtyRecorder (zsprite/dirty_recorder.h): the recorders alive on
// this thread, innermost first, and the one test a call pays when there are none.
#include <cstdint>

#include "zsprite/dirty_recorder.h"

namespace zsprite::detail {

// Constant-initialised and in the initial-exec model, so that a call's test is one load from
// the thread's block, without the call to __tls_get_addr (and to an initialiser) that position-
// independent code otherwise makes for a thread_local of another file.
extern thread_local constinit const DirtyRecorder* thread_recorders
    [[gnu::tls_model("initial-exec")]];

// Which part of the layer a call can change: its clip window (draws), or all of it (clearing
// and pastes, which ignore the clip).
enum class ChangeBounds { clip_window, whole_layer };

// Adds the box [x0, x1] x [y0, y1] (inclusive, any 64-bit values), cut to `bounds`, to the
// region of every recorder of `layer` on this thread.
void record_changed_box(const TLayer* layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        ChangeBounds bounds);

static inline void note_changed_box(const TLayer* layer, int64_t x0, int64_t y0, int64_t x1,
                                    int64_t y1, ChangeBounds bounds = ChangeBounds::clip_window) {
  if (thread_recorders != nullptr) [[unlikely]]
    record_changed_box(layer, x0, y0, x1, y1, bounds);
}

}  // namespace zsprite::detail
