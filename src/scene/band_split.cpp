// Moving band edges toward equal times.
#include "band_split.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zsprite {

void BandSplit::reset(int32_t height, int32_t bands) {
  height = std::max(height, 0);
  bands = std::clamp(bands, 1, std::max(height, 1));
  edges_.resize(static_cast<size_t>(bands) + 1);
  for (int32_t b = 0; b <= bands; ++b)
    edges_[static_cast<size_t>(b)] = static_cast<int32_t>(int64_t{b} * height / bands);
}

void BandSplit::even_out(const std::vector<uint64_t>& busy) {
  const int32_t count = bands();
  if (count < 2 || busy.size() < static_cast<size_t>(count)) return;
  std::vector<double> speed(static_cast<size_t>(count));
  double total_speed = 0;
  for (int32_t b = 0; b < count; ++b) {
    if (busy[static_cast<size_t>(b)] == 0) return;
    speed[static_cast<size_t>(b)] = rows(b) / static_cast<double>(busy[static_cast<size_t>(b)]);
    total_speed += speed[static_cast<size_t>(b)];
  }
  // The new rows of each band, summed into edges as they go, so the rounding never drifts.
  std::vector<int32_t> edges(edges_.size());
  double sum = 0;
  for (int32_t b = 0; b < count; ++b) {
    const double now = rows(b);
    const double balanced = height() * speed[static_cast<size_t>(b)] / total_speed;
    const double step = std::clamp((balanced - now) / 2, -now / 8, now / 8);
    sum += now + step;
    edges[static_cast<size_t>(b) + 1] = static_cast<int32_t>(std::lround(sum));
  }
  edges.back() = height();
  // At least one row a band, and the last edge the height.
  for (int32_t b = 1; b < count; ++b)
    edges[static_cast<size_t>(b)] =
        std::clamp(edges[static_cast<size_t>(b)], edges[static_cast<size_t>(b) - 1] + 1,
                   height() - (count - b));
  edges_ = std::move(edges);
}

}  // namespace zsprite
