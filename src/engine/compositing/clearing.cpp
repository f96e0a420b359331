// Clearing layers and z-layers.
#include "regions/dirty_recording.h"
#include "surfaces/surface_runs.h"
#include "zsprite/surfaces.h"

namespace zsprite {

void clear_layer(TLayer* layer, uint16_t colour) {
  if (!layer) throw ELayerException("clear_layer: layer=nil");
  // Pad pixels included: the rows are filled as one run of 32-bit words.
  int64_t words = int64_t{layer->pitch} * layer->dy / 4;
  if (words <= 0) return;
  detail::note_changed_box(layer, 0, 0, int64_t{layer->dx} - 1, int64_t{layer->dy} - 1,
                           detail::ChangeBounds::whole_layer);
  fill_dwords(layer->data, uint32_t{colour} << 16 | colour, static_cast<std::size_t>(words));
}

// Mode 0 sets whole entries (value1 the depth, value2 the colour); mode 1 sets only the
// colours to value1, mode 2 only the depths to value2; any other mode writes nothing.
void clear_zlayer(TZLayer* zlayer, uint16_t value1, uint16_t value2, int32_t mode) {
  if (!zlayer) throw ELayerException("clear_zlayer: layer=nil");
  int64_t entries = int64_t{zlayer->dx} * zlayer->dy;
  if (entries <= 0) return;
  auto count = static_cast<std::size_t>(entries);
  uint32_t* data = zlayer->data;
  switch (mode) {
    case 0: fill_dwords(data, uint32_t{value1} << 16 | value2, count); break;
    case 1:
      for (std::size_t i = 0; i < count; ++i) data[i] = (data[i] & 0xFFFF0000u) | value1;
      break;
    case 2:
      for (std::size_t i = 0; i < count; ++i)
        data[i] = uint32_t{value2} << 16 | (data[i] & 0xFFFFu);
      break;
    default: break;
  }
}

}  // namespace zsprite
