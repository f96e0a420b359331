// draw_pic_ex: the argument checks of draw_pic under its own name, then everything settled
// once (clip window, source rectangle, where the picture lands, which picture pixels it
// needs). Flips and axis-aligned scaling draw span by span through the drawing forms where
// they serve the picture (form_transform.h), rotation and shear through its picture grid
// (grid_draw.h); otherwise the needed pixels are laid out once (from the forms, or decoded from
// the stream) and walked as the matrix says: flips, axis-aligned scaling, or any other matrix.
// The identity with no effects is draw_pic itself.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "draw/draw_checks.h"
#include "draw/form_transform.h"
#include "draw/grid_draw.h"
#include "transform/decoded_rect.h"
#include "transform/pixel_effects.h"
#include "transform/transform_walk.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"

namespace zsprite {
namespace detail {
namespace {

// Records decoded at most at once: 4 MiB. A larger rectangle is drawn in bands of picture
// rows; each destination pixel takes one picture pixel, so it is drawn by one band only.
constexpr size_t region_budget = size_t{1} << 20;

// The decoded pixels and row extents, kept per thread and grown only when a larger rectangle
// comes: drawing allocates nothing once a thread has drawn its largest picture.
template <class T>
T* scratch(size_t count) {
  thread_local std::vector<T> kept;
  if (kept.size() < count) kept.resize(count);
  return kept.data();
}

enum class MatrixKind { flip, axis_aligned, general };

MatrixKind classify(const TTransform& m) {
  if (m.xy != 0 || m.yx != 0) return MatrixKind::general;
  if ((m.xx == 65536 || m.xx == -65536) && (m.yy == 65536 || m.yy == -65536))
    return MatrixKind::flip;
  return MatrixKind::axis_aligned;
}

bool is_identity(const TTransform& m) {
  return m.xx == 65536 && m.xy == 0 && m.yx == 0 && m.yy == 65536;
}

// The source rectangle within the picture; false when it holds no pixel.
bool source_rect(const TClip& source, const TPic& pic, PictureRect& out) {
  int64_t i0 = 0, j0 = 0, i1 = pic.dx, j1 = pic.dy;
  if (source.dx != 0 && source.dy != 0) {
    i0 = std::max<int64_t>(i0, source.x), i1 = std::min<int64_t>(i1, int64_t{source.x} + source.dx);
    j0 = std::max<int64_t>(j0, source.y), j1 = std::min<int64_t>(j1, int64_t{source.y} + source.dy);
  }
  if (i0 >= i1 || j0 >= j1) return false;
  out = PictureRect{int32_t(i0), int32_t(j0), int32_t(i1 - i0), int32_t(j1 - j0)};
  return true;
}

bool covers_picture(const TClip& source, const TPic& pic) {
  PictureRect r;
  return source.dx == 0 || source.dy == 0 ||
         (source_rect(source, pic, r) && r.w == pic.dx && r.h == pic.dy);
}

template <class Store>
void walk(MatrixKind kind, const TransformedDraw& d, const DestRect& dest, const PictureRect& r,
          const RegionPixel* pixels, const RowExtent* extents, const Store& store) {
  switch (kind) {
    case MatrixKind::flip: walk_axis_aligned<true>(d, dest, r, pixels, extents, store); break;
    case MatrixKind::axis_aligned:
      walk_axis_aligned<false>(d, dest, r, pixels, extents, store);
      break;
    case MatrixKind::general: walk_general(d, dest, r, pixels, extents, store); break;
  }
}

// Calls fn with the store of this colour mode and opacity.
template <template <bool, bool> class Store, class Fn>
void with_store(bool mode565, unsigned opacity, Fn&& fn) {
  const bool translucent = opacity < 32;
  if (mode565)
    translucent ? fn(Store<true, true>{{opacity}}) : fn(Store<true, false>{{opacity}});
  else
    translucent ? fn(Store<false, true>{{opacity}}) : fn(Store<false, false>{{opacity}});
}

template <class Fn>
void with_encoding_store(uint8_t letter, bool mode565, unsigned opacity, Fn&& fn) {
  switch (letter) {
    case 'A': with_store<StoreAlphaBlend>(mode565, opacity, fn); break;
    case 'C': with_store<StoreOnKeyColour>(mode565, opacity, fn); break;
    case 'Q':
    case 'X': with_store<StoreColour>(mode565, opacity, fn); break;
    case 'S': with_store<StoreShade>(mode565, opacity, fn); break;
    case 'M': fn(StoreMaskByte<false, false>{opacity}); break;
  }
}

uint16_t plain_colour(uint16_t c, const void*) { return c; }
template <bool Rgb565>
uint16_t modulated_colour(uint16_t c, const void* m) {
  return modulate_colour<Rgb565>(c, *static_cast<const Modulation*>(m));
}

struct PictureSource {
  const Encoding* encoding;
  const TPic* pic;
  const uint16_t* palette;  // modulated when the draw modulates
  uint16_t (*alpha_colour)(uint16_t, const void*);
  const Modulation* modulation;
  const PinnedForms* forms;  // nullptr: decode the stream
};

// Decodes what dest needs of rectangle r and draws it.
template <class Store>
void draw_rect(const TransformedDraw& d, MatrixKind kind, const PictureSource& s,
               const PictureRect& r, const Store& store) {
  DestRect dest;
  PictureRect reached;
  if (!destination_rect(d, r, dest) || !picture_rect_reached(d, dest, r, reached)) return;
  RegionPixel* pixels = scratch<RegionPixel>(size_t(reached.w) * size_t(reached.h));
  RowExtent* extents = scratch<RowExtent>(size_t(reached.h));
  if (s.forms)
    fill_picture_rect(*s.forms, reached, s.alpha_colour, s.modulation, pixels, extents);
  else
    decode_picture_rect(s.encoding->grammar, s.pic->data, s.pic->dx, reached, s.palette,
                        s.alpha_colour, s.modulation, pixels, extents);
  walk(kind, d, dest, reached, pixels, extents, store);
}

template <class Store>
void draw_transformed(const TransformedDraw& d, MatrixKind kind, const PictureSource& s,
                      const PictureRect& source, const Store& store) {
  DestRect dest;
  PictureRect reached;
  if (!destination_rect(d, source, dest) || !picture_rect_reached(d, dest, source, reached)) return;
  if (size_t(reached.w) * size_t(reached.h) <= region_budget) {
    draw_rect(d, kind, s, reached, store);
    return;
  }
  const int32_t band = std::max<int32_t>(1, int32_t(region_budget / size_t(reached.w)));
  for (int32_t j = reached.j0; j < reached.j0 + reached.h; j += band) {
    const int32_t rows = std::min(band, reached.j0 + reached.h - j);
    draw_rect(d, kind, s, PictureRect{reached.i0, j, reached.w, rows}, store);
  }
}

}  // namespace
}  // namespace detail

void draw_pic_ex(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set, uint16_t pic_id,
                 const TPalette16* palette, const TDrawParams& params) {
  using namespace detail;
  TClip clip;
  const EncodingKernels* kernels =
      check_draw("draw_pic_ex", dest_layer, pic_set, pic_id, palette, clip);
  if (!kernels) return;
  const Encoding* encoding = &kernels->encoding;
  if (params.opacity > 32) throw EPicException("draw_pic_ex: opacity > 32");
  const Modulation modulation{params.modulate_r, params.modulate_g, params.modulate_b};
  if (!encoding->takes_colour && (params.opacity != 32 || !modulation.is_identity()))
    throw EPicException("draw_pic_ex: opacity or modulation on a set without colours");

  const TPic& pic = pic_set->pics[pic_id - 1];
  const TTransform& m = params.inverse;
  if (is_identity(m) && params.opacity == 32 && modulation.is_identity() &&
      covers_picture(params.source, pic)) {
    draw_pic(dest_layer, x, y, pic_set, pic_id, palette);
    return;
  }

  if (params.opacity == 0 || clip.dx == 0 || clip.dy == 0) return;
  if (wide{m.xx} * m.yy - wide{m.xy} * m.yx == 0) return;
  PictureRect source;
  if (!source_rect(params.source, pic, source)) return;

  const bool offsets = encoding->applies_offsets;
  const TransformedDraw d{
      reinterpret_cast<uint8_t*>(dest_layer->data),
      static_cast<size_t>(static_cast<uint32_t>(dest_layer->pitch)),
      x,
      y,
      offsets ? pic.ox : 0,
      offsets ? pic.oy : 0,
      m.xx,
      m.xy,
      m.yx,
      m.yy,
      DestRect{clip.x, clip.y, int64_t{clip.x} + clip.dx - 1, int64_t{clip.y} + clip.dy - 1}};

  const bool mode565 = rgb565;
  TPalette16 modulated_palette;
  const TPalette16* drawn_palette = palette;
  if (encoding->reads_palette && !modulation.is_identity()) {
    for (size_t k = 0; k < modulated_palette.size(); ++k)
      modulated_palette[k] = mode565 ? modulate_colour<true>((*palette)[k], modulation)
                                     : modulate_colour<false>((*palette)[k], modulation);
    drawn_palette = &modulated_palette;
  }
  const MatrixKind kind = classify(m);
  if (kind == MatrixKind::general &&
      draw_through_grid(GridDraw{*pic_set, pic_id, d, source,
                                 drawn_palette ? drawn_palette->data() : nullptr, params.opacity,
                                 modulation, mode565}))
    return;
  const PinnedForms forms(*pic_set, pic_id, drawn_palette);
  if (forms && kind != MatrixKind::general) {
    draw_axis_aligned_from_forms(FormTransform{forms, d, source, params.opacity, modulation,
                                               mode565, pic_set->pic_type == 'C'});
    return;
  }
  const PictureSource s{encoding,
                        &pic,
                        drawn_palette ? drawn_palette->data() : nullptr,
                        modulation.is_identity() ? plain_colour
                        : mode565                ? modulated_colour<true>
                                                 : modulated_colour<false>,
                        &modulation,
                        forms ? &forms : nullptr};
  with_encoding_store(pic_set->pic_type, mode565, params.opacity,
                      [&](const auto& store) { draw_transformed(d, kind, s, source, store); });
}

}  // namespace zsprite
