// Copies between a layer and the window surface: corner-aligned, row i to row i, as many
// rows as both have and (narrower width) div 2 words a row, so an odd last column is left;
// and the copy of only some rectangles of that.
#include <algorithm>

#include "levels/level_kernels.h"
#include "regions/dirty_recording.h"
#include "zsprite/dirty_region.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

struct TransferSize {
  int32_t rows;
  int32_t words;  // 32-bit words, two pixels each
};

TransferSize transfer_size(const TLayer& layer, const TWin& win) {
  return {std::min<int32_t>(win.h, layer.dy), std::min<int32_t>(win.w, layer.dx) / 2};
}

unsigned char* layer_row(const TLayer& layer, int32_t i) {
  return reinterpret_cast<unsigned char*>(layer.data) + int64_t{i} * layer.pitch;
}

}  // namespace

void paste_layer2win(TLayer* layer, TWin* win) {
  if (!layer) throw ELayerException("paste_layer2win: layer=nil");
  if (!win) throw ELayerException("paste_layer2win: win=nil");
  TransferSize size = transfer_size(*layer, *win);
  if (size.words <= 0) throw ELayerException("paste_layer2win: len=0");
  auto copy = detail::level_kernels().rows.copy_dwords;
  for (int32_t i = 0; i < size.rows; ++i)
    copy(layer_row(*layer, i), win->rows[static_cast<std::size_t>(i)],
         static_cast<std::size_t>(size.words));
}

void paste_win2layer(TWin* win, TLayer* layer) {
  if (!layer) throw ELayerException("paste_win2layer: layer=nil");
  if (!win) throw ELayerException("paste_win2layer: win=nil");
  TransferSize size = transfer_size(*layer, *win);
  if (size.words <= 0) throw ELayerException("paste_win2layer: len=0");
  detail::note_changed_box(layer, 0, 0, 2 * int64_t{size.words} - 1, int64_t{size.rows} - 1,
                           detail::ChangeBounds::whole_layer);
  auto copy = detail::level_kernels().rows.copy_dwords;
  for (int32_t i = 0; i < size.rows; ++i)
    copy(win->rows[static_cast<std::size_t>(i)], layer_row(*layer, i),
         static_cast<std::size_t>(size.words));
}

// Each rectangle cut to the copied columns [0, 2 words) and rows [0, rows), then copied whole by
// the level's kernel.
void paste_layer2win_rects(TLayer* layer, TWin* win, const TClip* rects, std::size_t count) {
  if (!layer) throw ELayerException("paste_layer2win_rects: layer=nil");
  if (!win) throw ELayerException("paste_layer2win_rects: win=nil");
  TransferSize size = transfer_size(*layer, *win);
  if (size.words <= 0) throw ELayerException("paste_layer2win_rects: len=0");
  if (!rects && count > 0) throw ELayerException("paste_layer2win_rects: rects=nil");
  auto copy = detail::level_kernels().rows.rect_to_window;
  const int64_t columns = 2 * int64_t{size.words};
  for (std::size_t n = 0; n < count; ++n) {
    const TClip& r = rects[n];
    const int64_t x0 = std::max<int64_t>(r.x, 0), x1 = std::min(int64_t{r.x} + r.dx, columns);
    const int64_t y0 = std::max<int64_t>(r.y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.dy, size.rows);
    if (x0 >= x1 || y0 >= y1) continue;
    copy(reinterpret_cast<const uint16_t*>(layer_row(*layer, int32_t(y0))) + x0, layer->pitch,
         win->rows.data() + y0, x0, static_cast<std::size_t>(x1 - x0), y1 - y0);
  }
}

}  // namespace zsprite
