// Row views of layers, z-layers and windows: records that point into another surface's rows.
#include <algorithm>
#include <cstdint>

#include "zsprite/row_views.h"

namespace zsprite {
namespace {

// The rows [first, first + count) of a surface of `height` rows that the view covers.
struct RowRange {
  int32_t first, count;
};

RowRange rows_in(int32_t height, int32_t y0, int32_t dy) {
  if (y0 < 0 || dy < 0) throw ELayerException("row_view: y0<0 or dy<0");
  int64_t end = std::min<int64_t>(int64_t{y0} + dy, std::max(height, 0));
  return {y0, static_cast<int32_t>(std::max<int64_t>(end - y0, 0))};
}

// A clip inside the surface is cut to the view's rows; one outside it is only moved, so it
// stays outside the view and draw_pic refuses it there as it does in the whole surface.
template <class Surface>
TClip* view_clip(const Surface& surface, RowRange rows, TClip* band_clip) {
  if (!surface.clip) return nullptr;
  const TClip c = *surface.clip;
  bool inside = c.x >= 0 && c.y >= 0 && c.dx >= 0 && c.dy >= 0 &&
                int64_t{c.x} + c.dx <= surface.dx && int64_t{c.y} + c.dy <= surface.dy;
  if (!inside) {
    *band_clip = {c.x, static_cast<int32_t>(int64_t{c.y} - rows.first), c.dx, c.dy};
    return band_clip;
  }
  int32_t top = std::clamp(c.y, rows.first, rows.first + rows.count);
  int32_t bottom = std::clamp(c.y + c.dy, top, rows.first + rows.count);
  *band_clip = {c.x, top - rows.first, c.dx, bottom - top};
  return band_clip;
}

template <class Item>
Item* first_row(Item* data, int32_t pitch, RowRange rows) {
  if (!data || rows.count == 0 || pitch == 0) return nullptr;
  return reinterpret_cast<Item*>(reinterpret_cast<unsigned char*>(data) +
                                 int64_t{rows.first} * pitch);
}

// Points a layer's or z-layer's view at the rows [y0, y0 + dy) of the surface.
template <class Surface>
void view_rows(Surface& view, Surface& surface, int32_t y0, int32_t dy, TClip* band_clip) {
  RowRange rows = rows_in(surface.dy, y0, dy);
  view.dx = surface.dx;
  view.dy = rows.count;
  view.pitch = surface.pitch;
  view.data = first_row(surface.data, surface.pitch, rows);
  view.clip = view_clip(surface, rows, band_clip);
}

}  // namespace

TLayerRows::TLayerRows(TLayer& layer, int32_t y0, int32_t dy) {
  view_rows<TLayer>(*this, layer, y0, dy, &band_clip_);
}

TZLayerRows::TZLayerRows(TZLayer& zlayer, int32_t y0, int32_t dy) {
  view_rows<TZLayer>(*this, zlayer, y0, dy, &band_clip_);
  this->field6 = zlayer.field6;
  this->field7 = zlayer.field7;
}

TWinRows::TWinRows(TWin& win, int32_t y0, int32_t dy) {
  auto table_rows = static_cast<int32_t>(std::min<std::size_t>(win.rows.size(), INT32_MAX));
  RowRange rows = rows_in(table_rows, y0, dy);
  this->x = win.x;
  this->y = win.y;
  this->dx = win.dx;
  this->dy = rows.count;
  this->w = win.w;
  this->h = static_cast<uint16_t>(std::clamp<int64_t>(int64_t{win.h} - rows.first, 0, rows.count));
  this->rows = TRowTable::borrow(rows.count ? win.rows.data() + rows.first : nullptr,
                                 static_cast<std::size_t>(rows.count));
}

}  // namespace zsprite
