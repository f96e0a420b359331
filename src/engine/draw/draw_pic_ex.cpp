// draw_pic_ex: the argument checks of draw_pic under its own name and those of the effects, run
// once; then the call classified into one plan (transformed_plan.h) by its flags and one table
// of paths, and drawn down that path alone.
#include <algorithm>

#include "draw/decoded_draw.h"
#include "draw/draw_checks.h"
#include "draw/draw_pic.h"
#include "draw/form_cache.h"
#include "draw/form_transform.h"
#include "draw/grid_draw.h"
#include "draw/transformed_plan.h"
#include "regions/dirty_recording.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"

namespace zsprite {
namespace detail {
namespace {

// What a call is, as the paths ask it. The call's own flags and its encoding's come first; the
// last four say what the set's drawing forms hold for it, looked up only when a path that needs
// them is otherwise the call's (so that a call pins a palette's colours, or makes the set's
// grids, mirrored or halved forms, only for a path that uses them).
enum Flag : uint32_t {
  identity = 1u << 0,
  unit_steps = 1u << 1,       // xx, yy = +-65536, xy = yx = 0: flips and the identity
  half_steps = 1u << 2,       // xx = yy = 131072, xy = yx = 0: half size
  axis_aligned = 1u << 3,     // xy = yx = 0
  mirrored_across = 1u << 4,  // xx < 0
  full_opacity = 1u << 5,
  unmodulated = 1u << 6,
  // Colours modulated as they are drawn: an encoding without a palette (a palette is
  // modulated once, before).
  modulates_words = 1u << 7,
  whole_picture = 1u << 8,    // the source rectangle covers the picture
  invisible = 1u << 9,        // opacity 0, an empty clip or source, or a singular matrix
  blends = 1u << 10,          // the store rule blends ('A')
  onto_key = 1u << 11,        // the store rule stores onto the key colour only ('C')
  spans = 1u << 12,           // the picture's span forms, pinned
  grid = 1u << 13,            // its picture grid
  mirrored_spans = 1u << 14,  // its spans mirrored across, and their colours reversed
  halved_spans = 1u << 15,    // its halved form, and the halved form's colours
};
constexpr uint32_t held_by_forms = spans | grid | mirrored_spans | halved_spans;

struct FastPath {
  uint32_t needs, refuses;
  TransformedPath path;
};

// The paths, the first that fits winning.
// clang-format off
constexpr FastPath fast_paths[] = {
  // needs                                                      refuses                              path
  {identity | full_opacity | unmodulated | whole_picture,       0,                                   TransformedPath::untransformed},
  {invisible,                                                   0,                                   TransformedPath::nothing},
  {unit_steps | full_opacity | spans,                           mirrored_across | modulates_words,   TransformedPath::form_walks},
  {unit_steps | full_opacity | spans | mirrored_across | mirrored_spans,
                                                                blends | modulates_words,            TransformedPath::form_walks},
  {half_steps | full_opacity | spans | halved_spans,            blends | modulates_words,            TransformedPath::halved_walks},
  {axis_aligned | spans,                                        0,                                   TransformedPath::form_spans},
  {grid,                                                        axis_aligned,                        TransformedPath::grid_rows},
  {spans,                                                       0,                                   TransformedPath::decoded_forms},
  {0,                                                           0,                                   TransformedPath::decoded_stream},
};
// clang-format on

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

// The call's own flags and its encoding's; with plan.source set when the source rectangle holds
// a pixel.
uint32_t call_flags(TransformedPlan& plan, const TDrawParams& params, const TClip& clip) {
  const TTransform& m = params.inverse;
  const EncodingKernels& e = plan.encoding;
  const bool modulated = !plan.modulation.is_identity();
  const bool unit_x = m.xx == 65536 || m.xx == -65536, unit_y = m.yy == 65536 || m.yy == -65536;
  const bool axis = m.xy == 0 && m.yx == 0;
  const bool has_source = source_rect(params.source, plan.pic, plan.source);
  const bool whole = params.source.dx == 0 || params.source.dy == 0 ||
                     (has_source && plan.source.w == plan.pic.dx && plan.source.h == plan.pic.dy);
  uint32_t f = 0;
  if (axis && m.xx == 65536 && m.yy == 65536) f |= identity;
  if (axis && unit_x && unit_y) f |= unit_steps;
  if (axis) f |= axis_aligned;
  if (axis && m.xx == 131072 && m.yy == 131072) f |= half_steps;
  if (m.xx < 0) f |= mirrored_across;
  if (params.opacity == 32) f |= full_opacity;
  if (!modulated) f |= unmodulated;
  if (modulated && !e.encoding.reads_palette) f |= modulates_words;
  if (whole) f |= whole_picture;
  if (params.opacity == 0 || clip.dx == 0 || clip.dy == 0 ||
      wide{m.xx} * m.yy - wide{m.xy} * m.yx == 0 || !has_source)
    f |= invisible;
  if (e.blends()) f |= blends;
  if (e.onto_key_colour()) f |= onto_key;
  return f;
}

// Of the forms' flags in `wanted`, those the set's forms hold for the call, looked up now.
uint32_t look_up_forms(TransformedPlan& p, uint32_t wanted, uint32_t flags) {
  if (!drawing_forms() || !p.encoding.pixel_forms) return 0;
  uint32_t held = 0;
  if (wanted & grid) {
    p.grid = entry_for(forms_of(p.set).get_grids(p.set), p.set, p.pic_id);
    if (p.grid) held |= grid;
  }
  if ((wanted & spans) && p.forms.pin(p.set, p.pic_id, p.encoding, p.palette)) held |= spans;
  if ((wanted & mirrored_spans) && ((flags | held) & spans) &&
      p.forms.mirrored(&p.mirrored_spans, &p.mirrored_colours))
    held |= mirrored_spans;
  if ((wanted & halved_spans) && ((flags | held) & spans) &&
      p.forms.halved(&p.halved, &p.halved_colours))
    held |= halved_spans;
  return held;
}

TransformedPath choose_path(TransformedPlan& p, uint32_t flags) {
  uint32_t looked_up = 0;
  for (const FastPath& path : fast_paths) {
    const uint32_t missing = path.needs & ~flags;
    if ((flags & path.refuses) || (missing & ~held_by_forms)) continue;
    if (missing & ~looked_up) {
      flags |= look_up_forms(p, missing & ~looked_up, flags);
      looked_up |= missing;
    }
    if ((path.needs & ~flags) == 0) return path.path;
  }
  return TransformedPath::decoded_stream;
}

// The geometry of every path that draws.
void settle_geometry(TransformedPlan& p, TLayer* dest_layer, int32_t x, int32_t y,
                     const TClip& clip, const TTransform& m) {
  const bool offsets = p.encoding.encoding.applies_offsets;
  p.draw = TransformedDraw{
      reinterpret_cast<uint8_t*>(dest_layer->data),
      static_cast<size_t>(static_cast<uint32_t>(dest_layer->pitch)),
      x,
      y,
      offsets ? p.pic.ox : 0,
      offsets ? p.pic.oy : 0,
      m.xx,
      m.xy,
      m.yx,
      m.yy,
      DestRect{clip.x, clip.y, int64_t{clip.x} + clip.dx - 1, int64_t{clip.y} + clip.dy - 1}};
  p.matrix = m.xy != 0 || m.yx != 0 ? MatrixKind::general
             : (m.xx == 65536 || m.xx == -65536) && (m.yy == 65536 || m.yy == -65536)
                 ? MatrixKind::flip
                 : MatrixKind::axis_aligned;
}

// The palette drawn, modulated once for a draw that modulates an encoding with a palette.
void settle_palette(TransformedPlan& p, const TPalette16* palette) {
  p.palette = palette;
  if (!p.encoding.encoding.reads_palette || p.modulation.is_identity()) return;
  for (size_t k = 0; k < p.modulated_palette.size(); ++k)
    p.modulated_palette[k] = p.mode565 ? modulate_colour<true>((*palette)[k], p.modulation)
                                       : modulate_colour<false>((*palette)[k], p.modulation);
  p.palette = &p.modulated_palette;
}

}  // namespace
}  // namespace detail

void draw_pic_ex(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set, uint16_t pic_id,
                 const TPalette16* palette, const TDrawParams& params) {
  using namespace detail;
  TClip clip;
  const EncodingKernels* encoding =
      check_draw("draw_pic_ex", dest_layer, pic_set, pic_id, palette, clip);
  if (!encoding) return;
  if (params.opacity > 32) throw EPicException("draw_pic_ex: opacity > 32");
  const Modulation modulation{params.modulate_r, params.modulate_g, params.modulate_b};
  if (!encoding->encoding.takes_colour && (params.opacity != 32 || !modulation.is_identity()))
    throw EPicException("draw_pic_ex: opacity or modulation on a set without colours");

  TransformedPlan plan(*encoding, *pic_set, pic_id);
  plan.opacity = params.opacity;
  plan.modulation = modulation;
  plan.mode565 = rgb565;
  const uint32_t flags = call_flags(plan, params, clip);
  if (flags & invisible)
    plan.palette = palette;
  else
    settle_palette(plan, palette);
  plan.path = choose_path(plan, flags);
  if (plan.path != TransformedPath::untransformed && plan.path != TransformedPath::nothing) {
    settle_geometry(plan, dest_layer, x, y, clip, params.inverse);
    DestRect box;
    if (thread_recorders && destination_rect(plan.draw, plan.source, box))
      record_changed_box(dest_layer, box.x0, box.y0, box.x1, box.y1, ChangeBounds::clip_window);
  }
  switch (plan.path) {
    case TransformedPath::untransformed:
      draw_checked_pic(*encoding, dest_layer, x, y, *pic_set, pic_id, palette, clip);
      break;
    case TransformedPath::nothing: break;
    case TransformedPath::form_walks: draw_form_walks(plan); break;
    case TransformedPath::halved_walks: draw_halved_walks(plan); break;
    case TransformedPath::form_spans: draw_form_spans(plan); break;
    case TransformedPath::grid_rows: draw_grid_rows(plan); break;
    case TransformedPath::decoded_forms:
    case TransformedPath::decoded_stream: draw_decoded(plan); break;
  }
}

}  // namespace zsprite
