// Creation and release of layers, z-layers and window surfaces.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

// Pixel memory is 64-byte aligned so that vector kernels start rows on cache lines.
// Sizes are computed in 64 bits from an item count that cannot overflow (a product of two
// 32-bit numbers), so a size too large for an allocation throws std::bad_alloc instead of
// wrapping into a short buffer. Zero bytes or fewer give nullptr.
void* allocate_pixels(int64_t items, int64_t bytes_per_item) {
  if (items <= 0) return nullptr;
  constexpr int64_t alignment = 64;
  if (items > (INT64_MAX - alignment) / bytes_per_item) throw std::bad_alloc();
  int64_t rounded = (items * bytes_per_item + alignment - 1) / alignment * alignment;
  void* p = std::aligned_alloc(alignment, static_cast<size_t>(rounded));
  if (!p) throw std::bad_alloc();
  return p;
}

// Row pitches are int32 fields: a width whose pitch does not fit one is as impossible to
// allocate as it is to address, and gets the same answer.
int32_t checked_pitch(int64_t pitch) {
  if (pitch > INT32_MAX || pitch < INT32_MIN) throw std::bad_alloc();
  return static_cast<int32_t>(pitch);
}

}  // namespace

TLayer::~TLayer() { std::free(data); }
TZLayer::~TZLayer() { std::free(data); }

std::unique_ptr<TLayer> create_layer(int32_t dx, int32_t dy) {
  auto layer = std::make_unique<TLayer>();
  int32_t half = dx / 2 + ((dx % 2 != 0 && dx > 0) ? 1 : 0);
  int32_t pitch = checked_pitch(int64_t{half} * 4);
  layer->data = static_cast<uint16_t*>(allocate_pixels(int64_t{half} * dy, 4));
  layer->dx = dx;
  layer->dy = dy;
  layer->pitch = pitch;
  layer->clip = nullptr;
  return layer;
}

std::unique_ptr<TZLayer> create_zlayer(int32_t dx, int32_t dy) {
  auto zlayer = std::make_unique<TZLayer>();
  int32_t pitch = checked_pitch(int64_t{dx} * 4);
  zlayer->data = static_cast<uint32_t*>(allocate_pixels(int64_t{dx} * dy, 4));
  zlayer->dx = dx;
  zlayer->dy = dy;
  zlayer->pitch = pitch;
  zlayer->clip = nullptr;
  zlayer->field6 = 1;
  zlayer->field7 = 0;
  return zlayer;
}

std::unique_ptr<TWin> create_win(Bitmap16& bitmap) {
  auto win = std::make_unique<TWin>();
  int32_t height = bitmap.height();
  win->rows.resize(height > 0 ? static_cast<size_t>(height) : 0);
  for (int32_t i = 0; i < height; ++i) win->rows[static_cast<size_t>(i)] = bitmap.row(i);
  win->x = 0;
  win->y = 0;
  win->dx = bitmap.width();
  win->dy = height;
  win->w = static_cast<uint16_t>(bitmap.width());
  win->h = static_cast<uint16_t>(height);
  return win;
}

void free_win(std::unique_ptr<TWin>& win) { win.reset(); }

}  // namespace zsprite
