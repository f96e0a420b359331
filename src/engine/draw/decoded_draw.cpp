// Drawing through decoded rectangles (decoded_draw.h): the store of the encoding, the rectangle
// decoded in bands of picture rows no larger than the budget, and the walk of each band.
#include "draw/decoded_draw.h"

#include <algorithm>

#include "draw/form_transform.h"
#include "draw/thread_scratch.h"
#include "transform/decoded_rect.h"
#include "transform/decoded_walks.h"
#include "transform/pixel_effects.h"

namespace zsprite::detail {
namespace {

// Records decoded at most at once: 4 MiB. A larger rectangle is drawn in bands of picture
// rows; each destination pixel takes one picture pixel, so it is drawn by one band only.
constexpr size_t decoded_budget = size_t{1} << 20;

template <class Store>
void walk_decoded(MatrixKind kind, const TransformedDraw& d, const DestRect& dest,
                  const PictureRect& r, const DecodedPixel* pixels, const DrawnExtent* extents,
                  const Store& store) {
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

// Calls fn with the store of the rule, colour mode and opacity.
template <class Fn>
void with_rule_store(StoreRule rule, bool mode565, unsigned opacity, Fn&& fn) {
  switch (rule) {
    case StoreRule::alpha_blend: with_store<StoreAlphaBlend>(mode565, opacity, fn); break;
    case StoreRule::onto_key_colour: with_store<StoreOnKeyColour>(mode565, opacity, fn); break;
    case StoreRule::colour: with_store<StoreColour>(mode565, opacity, fn); break;
    case StoreRule::shade: with_store<StoreShade>(mode565, opacity, fn); break;
    case StoreRule::mask_byte: fn(StoreMaskByte<false, false>{opacity}); break;
  }
}

uint16_t plain_colour(uint16_t c, const void*) { return c; }
template <bool Rgb565>
uint16_t modulated_colour(uint16_t c, const void* m) {
  return modulate_colour<Rgb565>(c, *static_cast<const Modulation*>(m));
}

// Decodes what dest needs of rectangle r and draws it.
template <class Store>
void draw_rect(const TransformedPlan& p, const PictureRect& r, const Store& store) {
  const TransformedDraw& d = p.draw;
  DestRect dest;
  PictureRect reached;
  if (!destination_rect(d, r, dest) || !picture_rect_reached(d, dest, r, reached)) return;
  DecodedPixel* pixels = thread_scratch<DecodedPixel>(size_t(reached.w) * size_t(reached.h));
  DrawnExtent* extents = thread_scratch<DrawnExtent>(size_t(reached.h));
  uint16_t (*const alpha_colour)(uint16_t, const void*) = p.modulation.is_identity() ? plain_colour
                                                          : p.mode565 ? modulated_colour<true>
                                                                      : modulated_colour<false>;
  if (p.path == TransformedPath::decoded_forms)
    fill_picture_rect(p.forms, p.encoding.blends(), reached, alpha_colour, &p.modulation, pixels,
                      extents);
  else
    decode_picture_rect(p.encoding.encoding.grammar, p.pic.data, p.pic.dx, reached, p.colours(),
                        alpha_colour, &p.modulation, pixels, extents);
  walk_decoded(p.matrix, d, dest, reached, pixels, extents, store);
}

}  // namespace

void draw_decoded(const TransformedPlan& p) {
  with_rule_store(p.encoding.store, p.mode565, p.opacity, [&](const auto& store) {
    const TransformedDraw& d = p.draw;
    DestRect dest;
    PictureRect reached;
    if (!destination_rect(d, p.source, dest) || !picture_rect_reached(d, dest, p.source, reached))
      return;
    if (size_t(reached.w) * size_t(reached.h) <= decoded_budget) {
      draw_rect(p, reached, store);
      return;
    }
    const int32_t band = std::max<int32_t>(1, int32_t(decoded_budget / size_t(reached.w)));
    for (int32_t j = reached.j0; j < reached.j0 + reached.h; j += band) {
      const int32_t rows = std::min(band, reached.j0 + reached.h - j);
      draw_rect(p, PictureRect{reached.i0, j, reached.w, rows}, store);
    }
  });
}

}  // namespace zsprite::detail
