// Copies between a layer and the window surface: corner-aligned, row i to row i, as many
// rows as both have and (narrower width) div 2 words a row, so an odd last column is left.
#include <algorithm>

#include "levels/level_kernels.h"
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
  auto copy = detail::level_kernels().rows.copy_dwords;
  for (int32_t i = 0; i < size.rows; ++i)
    copy(win->rows[static_cast<std::size_t>(i)], layer_row(*layer, i),
         static_cast<std::size_t>(size.words));
}

}  // namespace zsprite
