#pragma once
// Row views: rows [y0, y0 + dy) of a layer, z-layer or window as a surface of their own that
// shares the pixels (same pitch, no copy) and owns nothing. Every operation on a view, with
// its positions' y shifted by -y0, does exactly the part of its work on the whole surface that
// falls in those rows; this is how a frame is cut into bands for several threads.
#include <cstdint>

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// Rows [y0, y0 + dy) of a layer, as far as the layer has them: dx and pitch are the layer's,
/// dy the rows it has in that range (0 when y0 is at or past its last row), data its row y0
/// (nullptr when the view has no bytes). With a clip, the view's clip is the layer's clip cut
/// to the rows and moved up by y0 (a clip that does not lie inside the layer is only moved, so
/// draw_pic refuses it in the view too). Usable wherever a TLayer* is; it frees nothing and must
/// not outlive the layer. Throws ELayerException("row_view: y0<0 or dy<0") for a negative
/// y0 or dy.
class ZSPRITE_API TLayerRows : public TLayer {
 public:
  TLayerRows(TLayer& layer, int32_t y0, int32_t dy);
  ~TLayerRows() { data = nullptr; }
  TLayerRows(const TLayerRows&) = delete;
  TLayerRows& operator=(const TLayerRows&) = delete;

 private:
  TClip band_clip_{};
};

/// Rows [y0, y0 + dy) of a z-layer, as TLayerRows is of a layer. The z-layer's rows are
/// unpadded, so a view is one run of dx * dy entries too.
class ZSPRITE_API TZLayerRows : public TZLayer {
 public:
  TZLayerRows(TZLayer& zlayer, int32_t y0, int32_t dy);
  ~TZLayerRows() { data = nullptr; }
  TZLayerRows(const TZLayerRows&) = delete;
  TZLayerRows& operator=(const TZLayerRows&) = delete;

 private:
  TClip band_clip_{};
};

/// Rows [y0, y0 + dy) of a window, as far as its row table goes: rows borrows the window's
/// table from entry y0, dy is the rows it has, and h is the part of those rows within the
/// window's h, so the transfers copy through a view the rows they copy in the whole window.
class ZSPRITE_API TWinRows : public TWin {
 public:
  TWinRows(TWin& win, int32_t y0, int32_t dy);
  TWinRows(const TWinRows&) = delete;
  TWinRows& operator=(const TWinRows&) = delete;
};

/// Shorthands: `auto band = row_view(*layer, y0, dy); paste_...(x, y - y0, ..., &band);`
inline TLayerRows row_view(TLayer& layer, int32_t y0, int32_t dy) {
  return TLayerRows(layer, y0, dy);
}
inline TZLayerRows row_view(TZLayer& zlayer, int32_t y0, int32_t dy) {
  return TZLayerRows(zlayer, y0, dy);
}
inline TWinRows row_view(TWin& win, int32_t y0, int32_t dy) { return TWinRows(win, y0, dy); }

}  // namespace zsprite
