// Z-buffered compositing: stamping a layer into a z-layer at a depth, merging z-layers, and
// flattening a z-layer into a layer. The source's top-left item lands at (x, y) of the
// destination; only the overlap is written, row by row.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "levels/level_kernels.h"
#include "regions/dirty_recording.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

// One axis of the overlap of a source placed at `position` with the destination. Sums are
// taken in 64 bits so that positions near the int32 limits cannot wrap.
struct AxisOverlap {
  int64_t source_first, dest_first, length;
};

AxisOverlap overlap_axis(int32_t position, int32_t source_size, int32_t dest_size) {
  if (position < 0) {
    int64_t length = int64_t{source_size} + position;
    return {-int64_t{position}, 0, length > dest_size ? dest_size : length};
  }
  int64_t length = source_size;
  if (position + length > dest_size) length = int64_t{dest_size} - position;
  return {0, position, length};
}

// The overlap of a source placed at (x, y) with the destination, settled once: where its
// first row starts in each surface, the items a row and the number of rows.
template <class SourceItem, class DestItem>
struct Overlap {
  const SourceItem* source;
  DestItem* dest;
  std::size_t count;
  int64_t rows;
};

template <class Source, class Dest>
auto overlap(int32_t x, int32_t y, const Source& source, Dest& dest) {
  using SourceItem = std::remove_pointer_t<decltype(source.data)>;
  using DestItem = std::remove_pointer_t<decltype(dest.data)>;
  AxisOverlap cols = overlap_axis(x, source.dx, dest.dx);
  AxisOverlap rows = overlap_axis(y, source.dy, dest.dy);
  if (cols.length < 1 || rows.length < 1)
    return Overlap<SourceItem, DestItem>{nullptr, nullptr, 0, 0};
  auto* source_first = reinterpret_cast<const unsigned char*>(source.data + cols.source_first) +
                       rows.source_first * source.pitch;
  auto* dest_first =
      reinterpret_cast<unsigned char*>(dest.data + cols.dest_first) + rows.dest_first * dest.pitch;
  return Overlap<SourceItem, DestItem>{reinterpret_cast<const SourceItem*>(source_first),
                                       reinterpret_cast<DestItem*>(dest_first),
                                       static_cast<std::size_t>(cols.length), rows.length};
}

// Calls kernel(source_row, dest_row, count) for each row of the overlap, top to bottom.
template <class Source, class Dest, class Kernel>
void paste_rows(int32_t x, int32_t y, const Source& source, Dest& dest, Kernel kernel) {
  auto o = overlap(x, y, source, dest);
  detail::for_each_row(o.source, source.pitch, o.dest, dest.pitch, o.count, o.rows, kernel);
}

// Position (0, 0) and equal sizes: the surfaces can be treated as one run of dx * dy items
// when neither has pad items at its row ends.
template <class Source, class Dest>
bool same_place_and_size(int32_t x, int32_t y, const Source& source, const Dest& dest) {
  return y == 0 && x == 0 && source.dx == dest.dx && source.dy == dest.dy;
}

template <class Surface>
std::size_t item_count(const Surface& surface) {
  if (surface.dx <= 0 || surface.dy <= 0) return 0;
  return static_cast<std::size_t>(surface.dx) * static_cast<std::size_t>(surface.dy);
}

// Whether two z-layers' items lie in one block of memory (a z-layer merged into itself).
bool shares_items(const TZLayer& a, const TZLayer& b) {
  auto span_of = [](const TZLayer& z) {
    const auto first = reinterpret_cast<uintptr_t>(z.data);
    int64_t bytes = z.dy > 0 ? int64_t{z.pitch} * z.dy : 0;
    return std::pair{first, first + static_cast<uintptr_t>(bytes)};
  };
  auto [a_first, a_end] = span_of(a);
  auto [b_first, b_end] = span_of(b);
  return a.data && b.data && a_first < b_end && b_first < a_end;
}

// A merge whose source and destination share memory, done as if the whole source rectangle
// were read before anything is written (what memmove is for bytes), so that every level gives
// the same entries. Like memmove, it works away from the items it has yet to read: when the
// destination lies above the source in memory, rows from the bottom and each row from its end,
// otherwise from the top and from the start. Each piece of a row is copied aside first, so the
// kernel never sees its source and destination overlap.
template <class Merge>
void merge_overlapping(const uint32_t* source, int64_t source_pitch, uint32_t* dest,
                       int64_t dest_pitch, std::size_t count, int64_t rows, Merge merge) {
  constexpr std::size_t piece = 1024;
  uint32_t aside[piece];
  const bool backwards = reinterpret_cast<uintptr_t>(dest) > reinterpret_cast<uintptr_t>(source);
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t r = backwards ? rows - 1 - k : k;
    auto* src_row = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const unsigned char*>(source) + r * source_pitch);
    auto* dst_row =
        reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(dest) + r * dest_pitch);
    for (std::size_t done = 0; done < count;) {
      const std::size_t n = std::min(piece, count - done);
      const std::size_t at = backwards ? count - done - n : done;
      std::copy_n(src_row + at, n, aside);
      merge(aside, dst_row + at, n);
      done += n;
    }
  }
}

}  // namespace

void paste_layer2zlayer(int32_t x, int32_t y, TLayer* layer, uint16_t z, TZLayer* zlayer) {
  if (!layer) throw ELayerException("paste_layer2zlayer: layer=nil");
  if (!zlayer) throw ELayerException("paste_layer2zlayer: zlayer=nil");
  auto o = overlap(x, y, *layer, *zlayer);
  detail::level_kernels().rows.rows_layer2zlayer(o.source, layer->pitch, o.dest, zlayer->pitch,
                                                 o.count, o.rows, z);
}

void paste_zlayer2zlayer(int32_t x, int32_t y, TZLayer* layer, TZLayer* zlayer) {
  if (!layer) throw ELayerException("paste_zlayer2zlayer: layer=nil");
  if (!zlayer) throw ELayerException("paste_zlayer2zlayer: zlayer=nil");
  auto merge = detail::level_kernels().rows.row_zlayer2zlayer;
  if (shares_items(*layer, *zlayer)) {
    auto o = overlap(x, y, *layer, *zlayer);
    merge_overlapping(o.source, layer->pitch, o.dest, zlayer->pitch, o.count, o.rows, merge);
    return;
  }
  if (same_place_and_size(x, y, *layer, *zlayer)) {
    merge(layer->data, zlayer->data, item_count(*layer));
    return;
  }
  paste_rows(x, y, *layer, *zlayer, merge);
}

void paste_zlayer2layer(int32_t x, int32_t y, TZLayer* zlayer, TLayer* layer) {
  if (!layer) throw ELayerException("paste_zlayer2layer: layer=nil");
  if (!zlayer) throw ELayerException("paste_zlayer2layer: zlayer=nil");
  detail::note_changed_box(layer, x, y, int64_t{x} + zlayer->dx - 1, int64_t{y} + zlayer->dy - 1,
                           detail::ChangeBounds::whole_layer);
  auto flatten = detail::level_kernels().rows.row_zlayer2layer;
  // A layer of odd width pads each row with one pixel that the z-layer's rows lack, so only
  // an even-width layer can take the whole surface as one run.
  if (same_place_and_size(x, y, *zlayer, *layer) && layer->dx % 2 == 0) {
    flatten(zlayer->data, layer->data, item_count(*zlayer));
    return;
  }
  paste_rows(x, y, *zlayer, *layer, flatten);
}

}  // namespace zsprite
